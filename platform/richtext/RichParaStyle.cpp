#include "richtext/RichParaStyle.h"

namespace {
// Block margins are laid out in pixels; the styles keep points (96 pixels to 72 points).
double px(double points) { return points * 96.0 / 72.0; }
}

bool RichParaStyle::sameLook(const RichParaStyle &o) const
{
    return alignment == o.alignment && leftIndent == o.leftIndent && rightIndent == o.rightIndent
        && firstIndent == o.firstIndent && spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter;
}

QTextBlockFormat RichParaStyle::blockFormat() const
{
    QTextBlockFormat f;
    f.setAlignment(alignment);
    f.setLeftMargin(px(leftIndent));
    f.setRightMargin(px(rightIndent));
    f.setTextIndent(px(firstIndent));
    f.setTopMargin(px(spaceBefore));
    f.setBottomMargin(px(spaceAfter));
    return f;
}
