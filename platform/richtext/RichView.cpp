#include "richtext/RichView.h"

#include <QAbstractTextDocumentLayout>
#include <QIODevice>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QTextObjectInterface>
#include <QUrl>
#include <QtMath>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Text as an item may hold it: a paragraph break or other line end becomes a line break
// inside the paragraph, characters with a meaning of their own to the text document
// (object and frame marks) become U+FFFD, and other control characters go.
QString itemText(const QString &in)
{
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char16_t c = in.at(i).unicode();
        if (c == u'\r') {
            out += QChar(QChar::LineSeparator);
            if (i + 1 < in.size() && in.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n' || c == 0x2029 || c == 0x0B || c == 0x0C || c == 0x85) {
            out += QChar(QChar::LineSeparator);
        } else if (c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (c >= 0x20 || c == u'\t') {
            out += QChar(c);
        }
    }
    return out;
}

// Selected document text as the selection operations give it.
QString readable(QString s)
{
    s.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    s.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    s.remove(QChar(QChar::ObjectReplacementCharacter));
    return s;
}

constexpr char16_t kInsertedBreak = 0x200B;

// Whether a line may break after the character as the line breaker sees it: after white space
// other than a no-break space, and after a zero-width space.
bool breaksAfter(QChar c)
{
    return c.unicode() == kInsertedBreak || (c.isSpace() && c.decompositionTag() != QChar::NoBreak);
}

// Removes the characters [from, to) of a text item as the document holds them (its text and
// the inserted breaks) from the item.
void cutDocumentRange(RichItem &it, int from, int to)
{
    QString text;
    QList<int> breaks;
    text.reserve(it.text.size());
    int doc = 0;
    qsizetype next = 0;   // the next inserted break
    const auto kept = [&] { return doc < from || doc >= to; };
    for (qsizetype i = 0; i <= it.text.size(); ++i) {
        for (; next < it.breaks.size() && it.breaks.at(next) == i; ++next, ++doc)
            if (kept())
                breaks.append(int(text.size()));
        if (i == it.text.size())
            break;
        if (kept())
            text += it.text.at(i);
        ++doc;
    }
    it.text = text;
    it.breaks = breaks;
}

// A format property of a picture that stands as a plain frame.
constexpr int kFrameProperty = QTextFormat::UserProperty + 0x5250;

} // namespace

// Lays out and paints the view's pictures in place of Qt's image handler: the pixmap of the
// document's resource drawn into its box, no wider than the line it stands in, or a plain
// frame. No conversion happens per layout or paint; only a picture laid out smaller than it was
// decoded is scaled while painted.
class PictureHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit PictureHandler(QWidget *view) : QObject(view), m_view(view) {}

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override
    {
        const QTextImageFormat f = format.toImageFormat();
        QSizeF size(std::max(1.0, f.width()), std::max(1.0, f.height()));
        if (doc->textWidth() > 0) {
            const QTextBlockFormat b = doc->findBlock(posInDocument).blockFormat();
            const qreal room = doc->textWidth() - 2 * doc->documentMargin() - b.leftMargin() - b.rightMargin()
                - b.indent() * doc->indentWidth();
            if (room >= 16 && size.width() > room)
                size = QSizeF(room, std::max(1.0, size.height() * room / size.width()));
        }
        return size;
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int, const QTextFormat &format) override
    {
        const QTextImageFormat f = format.toImageFormat();
        if (f.boolProperty(kFrameProperty)) {
            painter->save();
            painter->setPen(QPen(m_view->palette().color(QPalette::Mid), 0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        const QPixmap pm = qvariant_cast<QPixmap>(doc->resource(QTextDocument::ImageResource, QUrl(f.name())));
        if (pm.isNull())
            return;
        const qreal dpr = painter->device()->devicePixelRatioF();
        const bool exact = qRound(rect.width() * dpr) == pm.width() && qRound(rect.height() * dpr) == pm.height();
        painter->save();
        if (!exact)
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(rect, pm, QRectF(pm.rect()));
        painter->restore();
    }

private:
    QWidget *m_view;
};

namespace {

// Marks the view's own changes of the document, so that the moves of the view's cursor they
// cause are not taken for a selection by the user.
struct OwnChange
{
    explicit OwnChange(int &counter) : n(counter) { ++n; }
    ~OwnChange() { --n; }
    int &n;
};

std::out_of_range noItem(const char *what, int index, int count)
{
    return std::out_of_range(std::string(what) + ": item " + std::to_string(index)
                             + " does not exist (the document has " + std::to_string(count) + ")");
}

} // namespace

RichView::RichView(QWidget *parent) : QTextEdit(parent)
{
    QTextEdit::setReadOnly(true);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    m_end = QTextCursor(document());
    m_selection = QTextCursor(document());
    // A selection made by the user is the one the selection operations read from then on.
    const auto userMoved = [this] {
        if (m_ownChange == 0)
            m_selection = textCursor();
    };
    connect(this, &QTextEdit::selectionChanged, this, userMoved);
    connect(this, &QTextEdit::cursorPositionChanged, this, userMoved);
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, new PictureHandler(this));
}

void RichView::keyPressEvent(QKeyEvent *e)
{
    const bool home = e->key() == Qt::Key_Home, end = e->key() == Qt::Key_End;
    if ((home || end) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        verticalScrollBar()->triggerAction(home ? QAbstractSlider::SliderToMinimum : QAbstractSlider::SliderToMaximum);
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void RichView::setRichStyle(const RichStyleSheet &style)
{
    m_style = style;
    invalidateFormats();
    Clear();
}

void RichView::Clear()
{
    const OwnChange own(m_ownChange);
    document()->clear();
    m_items.clear();
    // Clearing the document dropped its pictures too; their names start again.
    m_pictureSerial = 0;
    m_pictures.clear();
    m_pictureNames.clear();
    m_runsAdded = 0;
    m_unbroken = 0;
    m_selectionPending = false;
}

void RichView::DeleteUnusedStyles()
{
    QVector<bool> textUsed(m_style.textStyleCount(), false);
    QVector<bool> paraUsed(m_style.paraStyleCount(), false);
    for (const RichItem &it : std::as_const(m_items)) {
        if (it.isText())
            textUsed[it.styleNo] = true;
        paraUsed[it.paraNo] = true;
    }
    QVector<int> textMap, paraMap;
    m_style.removeUnused(textUsed, paraUsed, textMap, paraMap);
    for (RichItem &it : m_items) {
        if (it.isText())
            it.styleNo = textMap.at(it.styleNo);
        it.paraNo = paraMap.at(it.paraNo);
    }
    invalidateFormats();
}

void RichView::Format()
{
    if (m_updateDepth == 0)
        viewport()->update();
}

void RichView::BeginUpdate()
{
    if (m_updateDepth++ == 0) {
        setUpdatesEnabled(false);
        // The document lays itself out once, when the outermost batch ends.
        m_end.beginEditBlock();
    }
}

void RichView::EndUpdate()
{
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    const OwnChange own(m_ownChange);
    m_end.endEditBlock();
    if (m_selectionPending) {
        m_selectionPending = false;
        setTextCursor(m_selection);
    }
    setUpdatesEnabled(true);
    if (m_pendingScroll >= 0) {
        verticalScrollBar()->setValue(m_pendingScroll);
        m_pendingScroll = -1;
    }
}

bool RichView::LoadRTFFromStream(QIODevice &stream)
{
    if (!stream.isReadable())
        throw std::runtime_error("RichView::LoadRTFFromStream: the stream is not open for reading");
    return LoadRTF(stream.readAll());
}

bool RichView::LoadRTF(const QByteArray &rtf)
{
    RtfReader::Options options;
    options.codePage = m_style.codePage();
    options.defaultFamily = m_style.textStyle(0).family;
    m_pictures.setLimits(pictureLimits());
    options.pictures = &m_pictures;
    const QList<RtfParagraph> paragraphs = RtfReader::read(rtf, options);
    const int before = LineCount();
    for (const RtfParagraph &p : paragraphs) {
        const int paraNo = m_style.findOrAddParaStyle(p.style);
        if (p.runs.isEmpty()) {
            appendText(QString(), m_style.findOrAddTextStyle(p.markStyle), true, paraNo);
            continue;
        }
        bool first = true;
        for (qsizetype r = 0; r < p.runs.size(); ++r) {
            const RtfRun &run = p.runs.at(r);
            if (run.isPicture()) {
                appendPicture(run, first, paraNo);
            } else if (!first && joinsLastRun()) {
                // The text runs up to the next picture join the last run at once; their styles
                // are not looked up.
                QString joined = run.text;
                for (; r + 1 < p.runs.size() && !p.runs.at(r + 1).isPicture(); ++r)
                    joined += p.runs.at(r + 1).text;
                appendText(joined, m_items.last().styleNo, false, paraNo);
            } else {
                appendText(run.text, m_style.findOrAddTextStyle(run.style), first, paraNo);
            }
            first = false;
        }
    }
    return LineCount() > before;
}

void RichView::Add(const QString &text, int styleNo)
{
    appendText(text, styleNo, false, 0);
}

void RichView::AddNL(const QString &text, int styleNo, int paraNo)
{
    appendText(text, styleNo, true, paraNo);
}

const RichItem &RichView::item(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw noItem("RichView::item", index, LineCount());
    return m_items.at(index);
}

int RichView::GetOffsBeforeItem(int itemNo) const
{
    return item(itemNo).isText() ? 1 : 0;
}

int RichView::GetOffsAfterItem(int itemNo) const
{
    const RichItem &it = item(itemNo);
    return it.isText() ? it.length() + 1 : 1;
}

void RichView::SetSelectionBounds(int startItem, int startOffs, int endItem, int endOffs)
{
    if (startItem < 0 || startItem >= m_items.size())
        throw noItem("RichView::SetSelectionBounds", startItem, LineCount());
    if (endItem < 0 || endItem >= m_items.size())
        throw noItem("RichView::SetSelectionBounds", endItem, LineCount());
    const QVector<int> starts = itemStarts();
    QTextCursor c(document());
    c.setPosition(docPosition(starts, startItem, startOffs));
    c.setPosition(docPosition(starts, endItem, endOffs), QTextCursor::KeepAnchor);
    m_selection = c;
    const OwnChange own(m_ownChange);
    // Inside a batch the document is not laid out yet; the view shows the selection when
    // the batch ends.
    if (m_updateDepth > 0)
        m_selectionPending = true;
    else
        setTextCursor(c);
}

QString RichView::GetSelText() const
{
    return readable(withoutInserted(m_selection.selectedText(), m_selection.selectionStart()));
}

QMimeData *RichView::createMimeDataFromSelection() const
{
    const QTextCursor c = textCursor();
    const QList<int> inserted = insertedPositions(c.selectionStart(), c.selectionEnd());
    if (inserted.isEmpty())
        return QTextEdit::createMimeDataFromSelection();
    QTextDocument copy;
    QTextCursor edit(&copy);
    edit.insertFragment(c.selection());
    for (qsizetype i = inserted.size() - 1; i >= 0; --i) {
        edit.setPosition(inserted.at(i) - c.selectionStart());
        edit.deleteChar();
    }
    const QTextDocumentFragment clean(&copy);
    auto *data = new QMimeData;
    data->setText(clean.toPlainText());
    data->setHtml(clean.toHtml());
    return data;
}

QList<int> RichView::insertedPositions(int from, int to) const
{
    QList<int> out;
    if (from >= to)
        return out;
    int pos = 0;
    for (int i = 0; i < m_items.size() && pos < to; ++i) {
        const RichItem &it = m_items.at(i);
        if (i > 0 && it.paraStart)
            ++pos;
        for (qsizetype k = 0; k < it.breaks.size(); ++k) {
            const int at = pos + it.breaks.at(k) + int(k);
            if (at >= from && at < to)
                out.append(at);
        }
        pos += it.docLength();
    }
    return out;
}

QString RichView::withoutInserted(const QString &docText, int from) const
{
    const QList<int> inserted = insertedPositions(from, from + int(docText.size()));
    if (inserted.isEmpty())
        return docText;
    QString out;
    out.reserve(docText.size() - inserted.size());
    qsizetype start = 0;
    for (const int at : inserted) {
        out += QStringView(docText).mid(start, at - from - start);
        start = at - from + 1;
    }
    out += QStringView(docText).mid(start);
    return out;
}

void RichView::ScrollTo(int y)
{
    m_pendingScroll = m_updateDepth > 0 ? y : -1;
    verticalScrollBar()->setValue(y);
}

RichPictureLimits RichView::pictureLimits() const
{
    RichPictureLimits limits;
    const QScreen *s = screen();
    const QSize area = s ? s->availableGeometry().size() : QSize(1920, 1080);
    const int margin = qCeil(2 * document()->documentMargin());
    // Room for a vertical scroll bar is left, so that a picture that makes the view scroll
    // still fits beside the bar.
    const int bar = verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int width = area.width() - 2 * frameWidth() - bar - margin;
    if (isVisible())
        width = std::min(width, viewport()->width() - bar - margin);
    limits.maxShown = QSize(std::max(16, width), std::max(16, area.height()));
    limits.devicePixelRatio = devicePixelRatioF();
    return limits;
}

QString RichView::plainText() const
{
    QString s;
    for (int i = 0; i < m_items.size(); ++i) {
        const RichItem &it = m_items.at(i);
        if (i > 0 && it.paraStart)
            s += QLatin1Char('\n');
        if (it.isText())
            s += it.text;
    }
    s.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    return s;
}

bool RichView::deleteSelected()
{
    const int a = m_selection.selectionStart();
    const int b = m_selection.selectionEnd();
    if (a == b)
        return false;
    const OwnChange own(m_ownChange);
    const QVector<int> starts = itemStarts();
    m_selection.removeSelectedText();

    // Paragraphs before the one where the cut begins are untouched: only the items from that
    // paragraph's first item on are cut and regrouped, so a cut near the end of a long
    // document costs little.
    const int startBlock = document()->findBlock(a).blockNumber();
    int firstItem = 0;
    for (int i = 1, paragraph = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).paraStart && ++paragraph > startBlock)
            break;
        if (m_items.at(i).paraStart)
            firstItem = i;
    }

    // Cut the selected characters and paragraph breaks out of the items.
    QList<RichItem> cut;
    QVector<bool> gone;
    cut.reserve(m_items.size() - firstItem);
    gone.reserve(m_items.size() - firstItem);
    for (int i = firstItem; i < m_items.size(); ++i) {
        RichItem it = m_items.at(i);
        const int s = starts.at(i);
        const int breakPos = s - 1;   // the paragraph break before a paragraph's first item
        if (i > 0 && it.paraStart && breakPos >= a && breakPos < b)
            it.paraStart = false;
        const int from = std::max(a, s);
        const int to = std::min(b, s + it.docLength());
        bool removed = false;
        if (from < to) {
            if (it.isText())
                cutDocumentRange(it, from - s, to - s);
            else
                removed = true;
        }
        cut.append(it);
        gone.append(removed);
    }
    if (!cut.isEmpty())
        cut.first().paraStart = true;

    // Regroup into paragraphs: a paragraph keeps its non-empty items, or one empty text item
    // when nothing is left of it; every item takes the paragraph's style, which is that of
    // the paragraph's first item before the cut.
    QList<RichItem> &result = m_items;   // the untouched paragraphs stay in place
    result.resize(firstItem);
    int mergedParaNo = -1;
    for (int g = 0; g < cut.size();) {
        int end = g + 1;
        while (end < cut.size() && !cut.at(end).paraStart)
            ++end;
        const int paraNo = cut.at(g).paraNo;
        const qsizetype first = result.size();
        for (int i = g; i < end; ++i)
            if (!gone.at(i) && !(cut.at(i).isText() && cut.at(i).text.isEmpty()))
                result.append(cut.at(i));
        if (result.size() == first) {
            RichItem empty;
            for (int i = g; i < end; ++i) {
                if (!gone.at(i) && cut.at(i).isText()) {
                    empty = cut.at(i);
                    break;
                }
            }
            empty.kind = RichItem::Kind::Text;
            empty.text.clear();
            result.append(empty);
        }
        for (qsizetype i = first; i < result.size(); ++i) {
            result[i].paraStart = i == first;
            result[i].paraNo = paraNo;
        }
        if (g == 0)
            mergedParaNo = paraNo;
        g = end;
    }

    // The paragraph where the cut began may now hold a paragraph joined to it.
    if (mergedParaNo >= 0) {
        QTextCursor c(document());
        c.setPosition(a);
        c.setBlockFormat(m_style.paraStyle(mergedParaNo).blockFormat());
    }
    recountUnbroken();
    return true;
}

QVector<int> RichView::itemStarts() const
{
    QVector<int> starts(m_items.size());
    int pos = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const RichItem &it = m_items.at(i);
        if (i > 0 && it.paraStart)
            ++pos;   // the paragraph break
        starts[i] = pos;
        pos += it.docLength();
    }
    return starts;
}

int RichView::docPosition(const QVector<int> &starts, int itemIndex, int offset) const
{
    const RichItem &it = m_items.at(itemIndex);
    if (!it.isText())
        return starts.at(itemIndex) + std::clamp(offset, 0, 1);
    // An inserted break before the character at the offset lies after the position.
    const int inside = std::clamp(offset - 1, 0, it.length());
    const auto breaksBefore = std::lower_bound(it.breaks.cbegin(), it.breaks.cend(), inside) - it.breaks.cbegin();
    return starts.at(itemIndex) + inside + int(breaksBefore);
}

void RichView::startParagraph(int paraNo, int styleNo)
{
    m_unbroken = 0;
    m_end.movePosition(QTextCursor::End);
    const QTextBlockFormat block = m_style.paraStyle(paraNo).blockFormat();
    if (m_items.isEmpty()) {
        m_end.setBlockFormat(block);
        m_end.setBlockCharFormat(charFormat(styleNo));
    } else {
        m_end.insertBlock(block, charFormat(styleNo));
    }
}

bool RichView::runsFull() const
{
    if (m_runsAdded >= MaxDocumentRuns)
        return true;
    int n = 0;
    for (qsizetype i = m_items.size() - 1; i >= 0 && n < MaxParagraphRuns; --i) {
        ++n;
        if (m_items.at(i).paraStart)
            return false;
    }
    return n >= MaxParagraphRuns;
}

// Whether text appended to the last paragraph goes into its last run, past the bounds of runs.
bool RichView::joinsLastRun() const
{
    return !m_items.isEmpty() && m_items.last().isText() && !m_items.last().text.isEmpty() && runsFull();
}

void RichView::appendText(const QString &text, int styleNo, bool newParagraph, int paraNo)
{
    m_style.textStyle(styleNo);   // throws for a style that is not in the sheet
    m_style.paraStyle(paraNo);
    const QString t = itemText(text);
    const OwnChange own(m_ownChange);
    RichItem it;
    it.text = t;
    it.styleNo = styleNo;
    if (newParagraph || m_items.isEmpty()) {
        startParagraph(paraNo, styleNo);
        it.breaks = insertedBreaks(t);
        if (!t.isEmpty())
            m_end.insertText(it.documentText(), charFormat(styleNo));
        it.paraNo = paraNo;
        it.paraStart = true;
        m_items.append(it);
        return;
    }
    if (t.isEmpty())
        return;
    it.breaks = insertedBreaks(t);
    m_end.movePosition(QTextCursor::End);
    RichItem &last = m_items.last();
    if (last.isText() && last.text.isEmpty()) {
        // The text fills an empty paragraph.
        m_end.insertText(it.documentText(), charFormat(styleNo));
        last.text = t;
        last.breaks = it.breaks;
        last.styleNo = styleNo;
        return;
    }
    if (joinsLastRun()) {
        m_end.insertText(it.documentText(), charFormat(last.styleNo));
        for (const int at : std::as_const(it.breaks))
            last.breaks.append(int(last.text.size()) + at);
        last.text += t;
        return;
    }
    m_end.insertText(it.documentText(), charFormat(styleNo));
    ++m_runsAdded;
    it.paraNo = last.paraNo;
    m_items.append(it);
}

void RichView::appendPicture(const RtfRun &run, bool newParagraph, int paraNo)
{
    // A picture past the bounds of runs has no run to join: it is left out.
    const bool fillsEmpty = !m_items.isEmpty() && m_items.last().isText() && m_items.last().text.isEmpty();
    if (!newParagraph && !m_items.isEmpty() && !fillsEmpty && runsFull())
        return;
    const OwnChange own(m_ownChange);
    if (newParagraph || m_items.isEmpty())
        startParagraph(paraNo, 0);
    QTextImageFormat f;
    QString name;
    if (run.picture.isNull()) {
        f.setProperty(kFrameProperty, true);
    } else {
        // The same picture again in the document is the same resource.
        name = m_pictureNames.value(run.picture.cacheKey());
        if (name.isEmpty()) {
            name = QStringLiteral("richpic:%1").arg(m_pictureSerial++);
            // The image is in a format the screen paints as it is: the pixmap shares its pixels.
            document()->addResource(QTextDocument::ImageResource, QUrl(name),
                                    QPixmap::fromImage(run.picture, Qt::NoOpaqueDetection));
            m_pictureNames.insert(run.picture.cacheKey(), name);
        }
        f.setName(name);
    }
    f.setWidth(run.pictureSize.width());
    f.setHeight(run.pictureSize.height());
    m_end.movePosition(QTextCursor::End);
    m_end.insertImage(f);
    ++m_unbroken;   // taken as a character without a break around it

    RichItem it;
    it.kind = RichItem::Kind::Picture;
    it.styleNo = -1;
    it.picture = run.picture;
    it.pictureSize = run.pictureSize;
    it.resourceName = name;
    if (newParagraph || m_items.isEmpty()) {
        it.paraStart = true;
        it.paraNo = paraNo;
    } else {
        RichItem &last = m_items.last();
        it.paraNo = last.paraNo;
        ++m_runsAdded;
        if (last.isText() && last.text.isEmpty()) {
            // The picture fills an empty paragraph.
            it.paraStart = last.paraStart;
            last = it;
            return;
        }
    }
    m_items.append(it);
}

const QTextCharFormat &RichView::charFormat(int styleNo)
{
    if (m_charFormats.size() < m_style.textStyleCount()) {
        m_charFormats.resize(m_style.textStyleCount());
        m_charFormatReady.resize(m_style.textStyleCount());
    }
    if (!m_charFormatReady.at(styleNo)) {
        m_charFormats[styleNo] = m_style.textStyle(styleNo).charFormat();
        m_charFormatReady[styleNo] = true;
    }
    return m_charFormats.at(styleNo);
}

void RichView::invalidateFormats()
{
    m_charFormats.clear();
    m_charFormatReady.clear();
}

// The offsets in a text appended at the document's end before which a break goes in, so that
// no run without a break opportunity grows past MaxUnbrokenRun; counts on from m_unbroken. A
// break never splits a surrogate pair.
QList<int> RichView::insertedBreaks(const QString &text)
{
    QList<int> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (breaksAfter(c)) {
            m_unbroken = 0;
            continue;
        }
        if (m_unbroken >= MaxUnbrokenRun - (c.isHighSurrogate() ? 1 : 0)) {
            out.append(int(i));
            m_unbroken = 0;
        }
        ++m_unbroken;
    }
    return out;
}

// Counts the characters at the end of the last paragraph since its last break opportunity
// again, after a part of the document was deleted.
void RichView::recountUnbroken()
{
    m_unbroken = 0;
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        const RichItem &it = m_items.at(i);
        if (!it.isText()) {
            ++m_unbroken;
        } else {
            const QString doc = it.documentText();
            for (qsizetype k = doc.size() - 1; k >= 0; --k) {
                if (breaksAfter(doc.at(k)))
                    return;
                ++m_unbroken;
            }
        }
        if (it.paraStart)
            return;
    }
}

#include "RichView.moc"
