#include "varnel/widgets/glyphcell.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTreeView>

namespace varnel {

namespace {

// The item's display text as a document at its natural width: lines break only
// where the HTML breaks them.
void fillDocument(QTextDocument &document, const QStyleOptionViewItem &option)
{
    document.setDefaultFont(option.font);
    document.setHtml(option.text);
}

// Icons are drawn as they are; pixmaps and images as icons made of them. Other
// decorations (colours and the like) are not drawn.
QIcon decorationIcon(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QIcon:
        return value.value<QIcon>();
    case QMetaType::QPixmap:
        return QIcon(value.value<QPixmap>());
    case QMetaType::QImage:
        return QIcon(QPixmap::fromImage(value.value<QImage>()));
    default:
        return QIcon();
    }
}

} // namespace

QSize QHtmlStyledItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QTextDocument document;
    fillDocument(document, opt);

    const int minHeight = opt.fontMetrics.ascent() + opt.fontMetrics.descent();
    const QSizeF documentSize = document.size();
    // The decoration width counts whether or not the item has an icon, so rows with
    // and without icons line their text up.
    const int width = int(documentSize.width() + opt.decorationSize.width());
    const int height = qMax(int(documentSize.height() - document.documentMargin()), minHeight);
    QSize result(width, height);

    auto *tree = qobject_cast<QTreeView *>(parent());
    if (!tree || index.column() != 0)
        return result;

    const int indentation = tree->indentation();
    int levelIndent = indentation;
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        levelIndent += indentation;
    result.rwidth() += levelIndent;
    if (tree->columnWidth(0) < result.width())
        tree->setColumnWidth(0, result.width());
    return result;
}

void QHtmlStyledItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    // The panel alone: the style must not draw the plain text, icon or focus frame.
    style->proxy()->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    QTextDocument document;
    fillDocument(document, opt);
    const qreal half = document.documentMargin() / 2;
    document.setDocumentMargin(half);

    painter->save();

    QRect iconRect(QPoint(0, 0), opt.decorationSize);
    iconRect.moveCenter(opt.rect.center());
    iconRect.moveLeft(int(opt.rect.left() + half));
    const QIcon icon = decorationIcon(index.data(Qt::DecorationRole));
    if (!icon.isNull())
        icon.paint(painter, iconRect, Qt::AlignHCenter | Qt::AlignVCenter);

    // Text the HTML leaves uncoloured takes the view's own text colour, as the
    // view's background is its own: the application palette's may be the colour of
    // the rows (a style sheet, or a palette set on the view). A selected row takes
    // the highlighted text colour its selection panel is drawn for. A disabled row
    // keeps the enabled colours.
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = opt.palette;
    const QPalette::ColorGroup group
        = (opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const QPalette::ColorRole role
        = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    context.palette.setColor(QPalette::Text, opt.palette.color(group, role));
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, nullptr);
    painter->translate(textRect.topLeft());
    document.documentLayout()->draw(painter, context);

    painter->restore();
}

} // namespace varnel
