#pragma once
#include "richtext/RichItem.h"
#include "richtext/RichPicture.h"
#include "richtext/RichStyleSheet.h"
#include "richtext/RtfReader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QTextCursor>
#include <QTextEdit>
#include <QVector>

class QIODevice;
class QMimeData;

// A read-only rich-text view: a document of items (text runs and pictures) in paragraphs,
// each text item in a text style and each paragraph in a paragraph style of the view's own
// style sheet. The items are kept in step with the QTextDocument that shows them, so the
// document must be changed only through the operations below (never through the
// QTextEdit API); the user may select text but never type.
//
// Pictures are decoded at most at the size they are shown, which is at most the width the
// view can use (and the screen's height), and go into the document once, as pixmaps; past the
// bounds of a document's pictures (RichPicture.h) a plain frame of the picture's size stands
// in. A picture is never laid out wider than the view's lines.
//
// Laying out a run of text without a break opportunity costs time with the square of the run's
// length, so the document never holds one longer than MaxUnbrokenRun characters: past that the
// view inserts a zero-width space (U+200B) into the document, where the line may break. The
// items keep the text without them, and everything the view gives back (GetSelText, plainText,
// a copy of the selection) leaves them out; text with shorter runs goes in unchanged.
//
// Positions inside an item are offsets as the selection operations take them: in a text
// item offset 1 lies before the first character and length + 1 after the last; in a
// picture offset 0 lies before it and 1 after it.
class RichView : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichView(QWidget *parent = nullptr);

    // Changes of text style inside paragraphs that a document may have: the text layout's cost
    // grows with the square of the runs of a paragraph. Past either bound, text appended to a
    // paragraph continues in the paragraph's last run, in its style.
    static constexpr int MaxParagraphRuns = 128;
    static constexpr int MaxDocumentRuns = 2048;
    // The longest run of characters without a break opportunity the document holds. The view
    // takes a break opportunity to follow only white space that allows a break (not a no-break
    // space) and a zero-width space, and counts across text items and pictures; the line
    // breaker finds at least those opportunities, so its runs are never longer.
    static constexpr int MaxUnbrokenRun = 200;

    // The style sheet. Replacing it clears the document.
    const RichStyleSheet &richStyle() const { return m_style; }
    void setRichStyle(const RichStyleSheet &style);

    // Empties the document (the style sheet stays).
    void Clear();
    // Removes from the style sheet every text and paragraph style that no item uses,
    // except the standard ones, and renumbers the items' styles.
    void DeleteUnusedStyles();
    // Lays the document out again after changes; inside an update batch the layout waits
    // for the batch's end.
    void Format();
    // An update batch: changes between BeginUpdate and the matching EndUpdate are laid out
    // and painted once, at the end. Batches nest.
    void BeginUpdate();
    void EndUpdate();

    // Appends an RTF document at the end: its first paragraph always starts a new paragraph,
    // and the text and paragraph styles it brings are added to the style sheet when needed.
    // Returns whether any item was added. The stream is read from its position to its end.
    bool LoadRTFFromStream(QIODevice &stream);
    bool LoadRTF(const QByteArray &rtf);
    // Appends a text in a text style to the last paragraph (to a new first paragraph in an
    // empty document). Line breaks in the text become line breaks inside the paragraph.
    void Add(const QString &text, int styleNo);
    // Appends a text in a text style as a new paragraph of a paragraph style; an empty text
    // gives an empty paragraph.
    void AddNL(const QString &text, int styleNo, int paraNo);

    // The number of items.
    int LineCount() const { return int(m_items.size()); }
    const RichItem &item(int index) const;

    // The offsets before and after an item's content: 1 and length + 1 for a text item,
    // 0 and 1 for a picture.
    int GetOffsBeforeItem(int itemNo) const;
    int GetOffsAfterItem(int itemNo) const;
    // Selects from (startItem, startOffs) to (endItem, endOffs); offsets outside an item are
    // held to it. Throws std::out_of_range for an item that does not exist.
    void SetSelectionBounds(int startItem, int startOffs, int endItem, int endOffs);
    // The selected text; a paragraph break or a line break reads as "\n", pictures as nothing.
    QString GetSelText() const;
    // Scrolls so that the document's point y is at the top (0: the beginning).
    void ScrollTo(int y);

    // The whole document as GetSelText would give it.
    QString plainText() const;

    // The bounds the next RTF's pictures are decoded within: the largest display size (the
    // view's width less a scroll bar, once it is shown; the screen's before) and the device
    // pixel ratio, with the default limits of pixels.
    RichPictureLimits pictureLimits() const;
    // What the document's pictures have cost so far.
    const RichPictureBudget &pictureBudget() const { return m_pictures; }

protected:
    // A copy or a drag of the selection carries its text without the inserted breaks.
    QMimeData *createMimeDataFromSelection() const override;

    // The user reads with the keys of a document viewer: the arrows, the Page keys, Space,
    // Home and End scroll (the text edit's own keys for a text that takes no typing), and
    // Ctrl+Home and Ctrl+End go to the beginning and the end as well.
    void keyPressEvent(QKeyEvent *e) override;

    // Deletes the selected part of the document and keeps the items in step: items whose
    // content is all selected are removed, a deleted paragraph break joins two paragraphs
    // (the joined one keeps the first one's paragraph style). Returns false when nothing
    // was selected.
    bool deleteSelected();

private:
    int docPosition(const QVector<int> &starts, int itemIndex, int offset) const;
    QVector<int> itemStarts() const;
    void appendText(const QString &text, int styleNo, bool newParagraph, int paraNo);
    void appendPicture(const RtfRun &run, bool newParagraph, int paraNo);
    void startParagraph(int paraNo, int styleNo);
    bool runsFull() const;
    bool joinsLastRun() const;
    const QTextCharFormat &charFormat(int styleNo);
    void invalidateFormats();
    QList<int> insertedBreaks(const QString &text);
    void recountUnbroken();
    QString withoutInserted(const QString &docText, int from) const;
    QList<int> insertedPositions(int from, int to) const;

    RichStyleSheet m_style;
    QList<RichItem> m_items;
    QTextCursor m_end;                   // always moved to the end before appending
    QTextCursor m_selection;             // the selection the selection operations work on
    bool m_selectionPending = false;     // set inside a batch, shown by the view at its end
    QVector<QTextCharFormat> m_charFormats;   // per text style, built when first needed
    QVector<bool> m_charFormatReady;
    int m_updateDepth = 0;
    int m_pictureSerial = 0;
    int m_runsAdded = 0;                      // items appended inside paragraphs since Clear
    int m_unbroken = 0;                       // characters at the document's end since a break
    RichPictureBudget m_pictures;             // the document's pictures, emptied by Clear
    QHash<qint64, QString> m_pictureNames;    // resource name per picture image (cacheKey)
    int m_pendingScroll = -1;
    int m_ownChange = 0;                 // inside one of the view's own changes
};
