#pragma once
#include <QString>

class FbError;

// What is wrong with a database file, in the user's language, from the error the data layer
// gave when the file was opened or read: the file is missing, is no database (empty, cut
// short, garbage), was made by another on-disk version, is damaged, or another reason. One
// sentence naming the file.
QString DatabaseFailureReason(const FbError &e, const QString &path);
// The reason, an empty line and the engine's own text for the curious.
QString DatabaseFailureDetails(const FbError &e, const QString &path);
