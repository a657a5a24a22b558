#pragma once
#include "ReportExpression.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

// A report template of ours: one page description and its bands, each band holding text,
// line, frame and picture objects. Lengths are millimetres, font sizes points.
//
// The file is XML:
//   <report>
//     <page width="210" height="297" orientation="portrait|landscape"
//           left="10" top="10" right="10" bottom="10"/>
//     <band type="ReportTitle|PageHeader|MasterData|PageFooter|ReportSummary" height="8"
//           dataset="frxDBDataset1" startNewPage="1" stretch="1">
//       <text left top width height font="DejaVu Sans" size="10" bold="1" italic="1"
//             align="left|center|right" valign="top|center|bottom" wrap="0" frame="ltrb"
//             lineWidth="0.2" fill="#eeeeee" color="#000000" format="date:dd.MM.yyyy"
//             grow="1" shrink="1">
//         [frxDBDataset1."LASTNAME"] [Page#] of [TotalPages#]</text>
//       <grid left top width height labelWidth="40" rowHeight="4.5" font size color
//             labelSize="8" labelColor="#303030" ruler="Task No.">
//         <row label="Answers">[frxDBDataset1."ANS1DEC"]</row> ...</grid>
//       <line left top width height lineWidth/>   (from the top left to the bottom right corner)
//       <rect left top width height lineWidth fill/>
//       <picture left top width height file="relative/to/template.png"/>  (or base64 text)
//     </band>
//   </report>
// Width and height of the page are those of the paper held upright; the orientation turns it.
//
// A text with grow="1" grows downwards to hold its whole text; one with shrink="1" keeps its
// box and takes a smaller font until the text fits (in a stretching band or with grow only
// its width has to fit). Whatever lies below a grown object moves down by as much, and what
// encloses it grows with it.
//
// A grid shows texts of one character per item (answers, keys, marks) in a fixed-pitch font
// under a ruler that numbers the items: per block a row of tens, a row of units and one row
// per <row>, each row with its label in the label column. When the items do not fit the
// width, further blocks follow underneath; height is that of one block.
//
// resetPageNumbers="1" on a data band that starts a new page per row numbers the pages of
// each row by themselves: [Page#] and [TotalPages#] count only that row's pages.
//
// A band higher than what is left of the page continues on the next page, broken between its
// objects (a frame around a broken part is drawn on both pages).

class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    // A failure of one file: "<file>: <why>", the file named as the user's system writes it.
    static ReportError inFile(const QString &fileName, const QString &why);
    QString text() const { return m_text; }

private:
    QString m_text;
};

struct ReportFont
{
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10;
    bool bold = false;
    bool italic = false;
};

enum class ReportObjectKind { Text, Line, Rect, Picture, Grid };

// The rows of a grid object: its labels, its texts and how it lays them out.
struct ReportGrid
{
    double labelWidth = 40;
    double rowHeight = 4.5;
    ReportFont labelFont;
    QColor labelColor = Qt::black;
    QString rulerLabel;
    QStringList labels;
    QVector<ReportText> rows;
};

struct ReportObject
{
    ReportObjectKind kind = ReportObjectKind::Text;
    QRectF rect;                       // relative to the band's top left corner
    ReportText text;                   // text objects: literal parts and expressions
    ReportFont font;
    int align = 0;                     // Qt::Alignment flags
    bool wrap = true;
    QString frame;                     // sides with a border: any of "ltrb"
    double lineWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;                       // invalid: no fill
    QString format;                    // "date:<Qt date format>" or "number:<decimals>"
    bool grow = false;                 // text objects: grows downwards to fit its text
    bool shrink = false;               // text objects: the font shrinks to fit the box
    QImage picture;
    ReportGrid grid;                   // grid objects
};

enum class BandKind { ReportTitle, PageHeader, MasterData, PageFooter, ReportSummary };

struct ReportBand
{
    BandKind kind = BandKind::MasterData;
    double height = 0;
    bool startNewPage = false; // data band: every row after the first begins a new page
    bool stretch = false;      // grows to fit its wrapped texts
    bool resetPageNumbers = false; // data band: each row's pages are numbered by themselves
    QString dataSet;           // data band: the dataset name it reads
    QVector<ReportObject> objects;
};

struct ReportTemplate
{
    QSizeF paper{210, 297};
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    QVector<ReportBand> bands;

    // The page as it lies: the paper turned by the orientation.
    QSizeF pageSize() const { return landscape ? paper.transposed() : paper; }
    const ReportBand *band(BandKind kind) const;
};

// Reads a template file. Throws ReportError naming the file for a file that cannot be read,
// is not a template, or holds an expression the engine does not know.
ReportTemplate LoadReportTemplate(const QString &fileName);
// The same from text; relative picture files are looked up in baseDir.
ReportTemplate ParseReportTemplate(const QByteArray &xml, const QString &baseDir, const QString &nameForErrors);
