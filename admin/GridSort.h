#pragma once
#include <QString>

// The sort state a grid title shows after a click.
enum class SortMarker { None, Ascending, Descending };

// The ORDER BY tail of the tests list after a click on the title of the field `field`
// (lower case): none -> ascending -> descending -> none for that field; a click on another
// field starts that field at ascending. The marker the clicked title shows is returned in
// `marker`.
QString NextTestListOrder(const QString &order, const QString &field, SortMarker &marker);

// The ORDER BY tail of the journal after a click on the title of `field` (lower case). The
// date alternates between ascending and descending; any other field cycles none ->
// ascending -> descending -> none, always with the newest results first among equal values.
QString NextResultListOrder(const QString &order, const QString &field, SortMarker &marker);
