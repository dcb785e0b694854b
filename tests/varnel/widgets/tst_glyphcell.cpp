// The HTML item delegate and the four views that install it.

#include "testlimits.h"
#include "varnel/widgets/arborglance.h"
#include "varnel/widgets/arborpane.h"
#include "varnel/widgets/glyphcell.h"
#include "varnel/widgets/rollglance.h"
#include "varnel/widgets/rollpane.h"

#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>

#include <memory>

using namespace varnel;

namespace {

// Used both for the icon's pixmap and for the option's decoration size, so the icon is drawn
// unscaled and its painted box can be checked exactly.
const QSize DECORATION(16, 16);

QIcon redIcon()
{
    QPixmap pixmap(DECORATION);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// A top-level item, its child and its grandchild, each with a second column.
struct Model
{
    QStandardItemModel model;
    // The first-column indexes, from the top level down to the grandchild. They are not persistent
    // indexes, so they hold only while no test restructures the model.
    QModelIndex level[3];

    explicit Model(const QString &text)
    {
        QStandardItem *parent = model.invisibleRootItem();
        for (int depth = 0; depth < 3; ++depth) {
            auto *item = new QStandardItem(text);
            // An item has a valid index only once it is in the model, so the row is appended
            // before the index is read. The item then becomes the parent of the next level.
            parent->appendRow({item, new QStandardItem(text)});
            level[depth] = item->index();
            parent = item;
        }
    }
};

// Builds the option a view would hand to its delegate. The widget's values come first, since
// initFrom also fills the font metrics; the application font then replaces them, so that sizes
// agree with documentSize().
QStyleOptionViewItem viewOption(QWidget *widget = nullptr)
{
    QStyleOptionViewItem option;
    if (widget)
        option.initFrom(widget);
    option.widget = widget;
    option.decorationSize = DECORATION;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    return option;
}

// The reference layout for the expected sizes. No text width is set, so lines break only where the
// HTML breaks them, and the result includes the document's margins on all sides.
QSizeF documentSize(const QString &html)
{
    QTextDocument document;
    document.setDefaultFont(QApplication::font());
    document.setHtml(html);
    return document.size();
}

// The bounding box of the pixels close to `colour`.
QRect inkOf(const QImage &image, const QColor &colour, const QRect &area, int tolerance = 40)
{
    // Starts as a null rectangle, which a union ignores. If no pixel matches it stays empty, and
    // callers test for that.
    QRect box;
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence the inclusive
    // comparisons. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

enum class ViewKind { ListView, ListWidget, TreeView, TreeWidget };

// Creates the view without a parent, so the caller owns it until it sets one.
std::unique_ptr<QAbstractItemView> makeView(ViewKind kind)
{
    switch (kind) {
    case ViewKind::ListView:
        return std::make_unique<QRollglance>();
    case ViewKind::ListWidget:
        return std::make_unique<QRollpane>();
    case ViewKind::TreeView:
        return std::make_unique<QArborglance>();
    case ViewKind::TreeWidget:
        return std::make_unique<QArborpane>();
    }
    // Reached only for a value outside the enumeration; every named kind returns inside the
    // switch.
    return {};
}

} // namespace

// Lets the enumeration be used as a test data column. The macro specialises a Qt template, so it
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ViewKind)

class TestGlyphcell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeHint_data();
    void sizeHint();
    void treeIndentation_data();
    void treeIndentation();
    void treeWidensColumnZeroOnly();
    void paintsIconPanelAndColouredText_data();
    void paintsIconPanelAndColouredText();

    void viewSetUp_data();
    void viewSetUp();
    void treeRowsTakeTheirOwnHeight();
};

void TestGlyphcell::sizeHint_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("withIcon");
    QTest::addRow("one line") << "plain <b>bold</b>" << false;
    QTest::addRow("one line with icon") << "<span style='color:#ff0000'>red</span>" << true;
    QTest::addRow("empty text") << "" << false;
    QTest::addRow("three lines") << "one<br>two<br>three" << true;
    QTest::addRow("large heading") << "<h1>Title</h1>" << false;
    // Text this small makes a document lower than one line of the option's font, so this row
    // reaches the minimum height.
    QTest::addRow("tiny font") << "<span style='font-size:1px'>x</span>" << false;
}

void TestGlyphcell::sizeHint()
{
    QFETCH(QString, html);
    QFETCH(bool, withIcon);
    QStandardItemModel model;
    auto *item = new QStandardItem(html);
    if (withIcon)
        item->setIcon(redIcon());
    model.appendRow(item);

    const QStyleOptionViewItem option = viewOption();
    // The delegate has no parent here, so no tree indentation enters the width.
    const QSize hint = QHtmlStyledItemDelegate().sizeHint(option, item->index());

    // The decoration width counts with or without an icon; one of the document's
    // two vertical margins is left out, and the font's line is the least height.
    const QSizeF doc = documentSize(html);
    QCOMPARE(hint.width(), int(doc.width() + DECORATION.width()));
    const int minHeight = option.fontMetrics.ascent() + option.fontMetrics.descent();
    // QTextDocument has a margin of 4 on each side by default, and one of them is taken off the
    // height. With a minimum of 16, a document 50 high gives 46, while one 10 high would give 6
    // and is raised to 16.
    QCOMPARE(hint.height(), qMax(int(doc.height() - 4), minHeight));
    QVERIFY(hint.height() >= minHeight);
    // Makes sure that the tiny-font row really ends at the minimum and that the maximum above did
    // not pick the document's height.
    if (html.contains(QLatin1String("1px")))
        QCOMPARE(hint.height(), minHeight);
    if (html.contains(QLatin1String("<br>")))
        QVERIFY(hint.height() > 2 * minHeight);
}

void TestGlyphcell::treeIndentation_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("indentations");
    // In the first column the count is the depth plus one, since a top-level item is indented too.
    // Other columns get no indentation, however deep the item is.
    QTest::addRow("top level") << 0 << 0 << 1;
    QTest::addRow("second level") << 1 << 0 << 2;
    QTest::addRow("third level") << 2 << 0 << 3;
    QTest::addRow("second column") << 2 << 1 << 0;
}

void TestGlyphcell::treeIndentation()
{
    QFETCH(int, depth);
    QFETCH(int, column);
    QFETCH(int, indentations);
    Model m(QStringLiteral("<i>item</i>"));
    const QModelIndex index = m.level[depth].siblingAtColumn(column);

    QListView list;
    QTreeView tree;
    // An unusual value, so that a match cannot come from the style's default indentation.
    tree.setIndentation(17);
    const QSize plain = QHtmlStyledItemDelegate().sizeHint(viewOption(), index);
    // A parent that is not a tree must leave the hint as it is without a parent.
    QCOMPARE(QHtmlStyledItemDelegate(&list).sizeHint(viewOption(), index), plain);
    const QSize inTree = QHtmlStyledItemDelegate(&tree).sizeHint(viewOption(), index);
    // Only the width grows. On the third level it grows by 3 * 17 = 51 pixels, and in the second
    // column by nothing. The tree has no model, so the level has to come from the index's own
    // parents.
    QCOMPARE(inTree, plain + QSize(indentations * 17, 0));
}

void TestGlyphcell::treeWidensColumnZeroOnly()
{
    QStandardItemModel model;
    model.appendRow(
        {new QStandardItem(QStringLiteral("<b>a much wider first column entry</b>")),
         new QStandardItem(QStringLiteral("<b>an even wider second column entry, wider still</b>"))});
    model.appendRow({new QStandardItem(QStringLiteral("x")), new QStandardItem(QStringLiteral("y"))});
    QTreeView tree;
    tree.setModel(&model);
    tree.header()->setStretchLastSection(true);
    // Without this the header could raise the width of 10 set below to the style's minimum section
    // size.
    tree.header()->setMinimumSectionSize(1);
    tree.setColumnWidth(0, 10);
    tree.setColumnWidth(1, 10);
    QHtmlStyledItemDelegate delegate(&tree);

    // The last section stretches, so its width need not be the 10 asked for. The actual width is
    // read back for comparison.
    const int lastWidth = tree.columnWidth(1);
    // Called for its side effect: a delegate whose parent is a tree may resize a column while
    // measuring. An entry in the second column must change neither width.
    delegate.sizeHint(viewOption(), model.index(0, 1));
    QCOMPARE(tree.columnWidth(0), 10);
    QCOMPARE(tree.columnWidth(1), lastWidth);

    const QSize wide = delegate.sizeHint(viewOption(), model.index(0, 0));
    QVERIFY(wide.width() > 10);
    // Measuring a first-column entry that does not fit widens the column to exactly the hint.
    QCOMPARE(tree.columnWidth(0), wide.width());

    // The second row is much shorter. Measuring it must not shrink the column again, so the widest
    // entry measured so far decides the width.
    delegate.sizeHint(viewOption(), model.index(1, 0));
    QCOMPARE(tree.columnWidth(0), wide.width());
}

void TestGlyphcell::paintsIconPanelAndColouredText_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addRow("normal") << false;
    QTest::addRow("selected") << true;
}

void TestGlyphcell::paintsIconPanelAndColouredText()
{
    QFETCH(bool, selected);
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("<span style='color:#00ff00'>GGGG</span> plain"));
    item->setIcon(redIcon());
    model.appendRow(item);
    QListView view;
    view.setModel(&model);
    // The view's colours, not the application's: a sheet or a host may give the view
    // a background that the application palette's text does not read on.
    QPalette palette = view.palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 192));
    // At 192 the red channel is 63 away from the icon's pure red, beyond the tolerance of 10 used
    // to find the icon, so the text of a selected row is not mistaken for it.
    palette.setColor(QPalette::HighlightedText, QColor(192, 0, 0));
    view.setPalette(palette);

    QStyleOptionViewItem option = viewOption(&view);
    // Offset from the image's corner, so that a delegate painting at the origin is noticed. The
    // icon is expected at x = 10 + 2 = 12 and y = 5 + (30 - 16) / 2 = 12.
    option.rect = QRect(10, 5, 300, 30);
    if (selected)
        option.state |= QStyle::State_Selected;

    QImage image(340, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The transform, pen, brush and opacity are given unusual values before the call. The checks
    // after it then show that paint() puts the painter back as it found it, which a view needs
    // because it paints many items with one painter.
    const QTransform transform = QTransform::fromTranslate(0.5, 0.0);
    painter.setTransform(transform);
    painter.setPen(Qt::magenta);
    painter.setBrush(Qt::cyan);
    painter.setOpacity(0.9);
    QHtmlStyledItemDelegate().paint(&painter, option, item->index());
    QCOMPARE(painter.transform(), transform);
    QCOMPARE(painter.pen().color(), QColor(Qt::magenta));
    QCOMPARE(painter.brush().color(), QColor(Qt::cyan));
    QCOMPARE(painter.opacity(), 0.9);
    painter.end();
    // Drawn again without the sub-pixel shift, so that edges are exact.
    image.fill(Qt::white);
    painter.begin(&image);
    QHtmlStyledItemDelegate().paint(&painter, option, item->index());
    painter.end();

    // The icon: decoration-sized, 2 px inside the left edge, centred vertically.
    QCOMPARE(inkOf(image, Qt::red, image.rect(), 10), QRect(12, 12, 16, 16));

    // The text lies in the style's text rectangle, in the HTML's colour and, where
    // the HTML gives none, in the view's text colour, or its highlighted-text colour
    // on a selected row.
    QStyleOptionViewItem initialised = option;
    initialised.text = item->text();
    initialised.icon = item->icon();
    // The style reserves room for the icon and the text only when these flags are set. The option
    // passed to paint() lacks them, so the test fills in a copy to get the proper text rectangle.
    initialised.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    const QRect textRect = view.style()->subElementRect(QStyle::SE_ItemViewItemText, &initialised, nullptr);
    const QRect green = inkOf(image, QColor(0, 255, 0), image.rect());
    QVERIFY(!green.isEmpty());
    QVERIFY2(green.left() >= textRect.left(), qPrintable(QString::number(green.left())));
    const QColor text = selected ? QColor(192, 0, 0) : QColor(0, 0, 192);
    // Searched only inside the text rectangle, which leaves the icon out. The wider tolerance
    // accepts the blended pixels at the edges of the letters.
    const QRect plain = inkOf(image, text, textRect, 60);
    QVERIFY(!plain.isEmpty());
    // The uncoloured word follows the green one in the HTML, so it has to lie wholly to its right.
    QVERIFY(plain.left() > green.right());

    // Only the panel shows the selection.
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    // A point near the right end of the row, past the short text, shows the bare background: the
    // highlight colour on a selected row and something else on a normal one.
    const QColor farRight = image.pixelColor(textRect.right() - 2, textRect.center().y());
    QCOMPARE(farRight == highlight, selected);
}

void TestGlyphcell::viewSetUp_data()
{
    QTest::addColumn<ViewKind>("kind");
    QTest::addColumn<bool>("tree");
    QTest::addRow("QRollglance") << ViewKind::ListView << false;
    QTest::addRow("QRollpane") << ViewKind::ListWidget << false;
    QTest::addRow("QArborglance") << ViewKind::TreeView << true;
    QTest::addRow("QArborpane") << ViewKind::TreeWidget << true;
}

void TestGlyphcell::viewSetUp()
{
    QFETCH(ViewKind, kind);
    QFETCH(bool, tree);
    QWidget parent;
    std::unique_ptr<QAbstractItemView> view = makeView(kind);
    // A view made without arguments has no parent. It gets one afterwards, and the delegate must
    // still belong to the view and not to that parent.
    QVERIFY(!view->parent());
    view->setParent(&parent);

    auto *delegate = qobject_cast<QHtmlStyledItemDelegate *>(view->itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->parent(), view.get());
    QCOMPARE(view->frameStyle(), int(QFrame::NoFrame));
    QCOMPARE(view->frameWidth(), 0);
    if (auto *treeView = qobject_cast<QTreeView *>(view.get())) {
        QVERIFY(tree);
        QVERIFY(treeView->header()->stretchLastSection());
        // With uniform heights Qt measures one row and uses its height for all, which would cut
        // off taller HTML rows.
        QVERIFY(!treeView->uniformRowHeights());
    } else {
        QVERIFY(!tree);
    }

    // Another delegate takes over; the view's own stays alive and its child.
    QPointer<QHtmlStyledItemDelegate> held(delegate);
    QStyledItemDelegate other;
    view->setItemDelegate(&other);
    QVERIFY(held);
    QCOMPARE(held->parent(), view.get());
    view.reset();
    QVERIFY(!held);
}

void TestGlyphcell::treeRowsTakeTheirOwnHeight()
{
    QArborpane tree;
    tree.setColumnCount(2);
    auto *tall = new QTreeWidgetItem({QStringLiteral("one<br>two<br>three"), QStringLiteral("x")});
    auto *plain
        = new QTreeWidgetItem({QStringLiteral("<b>a wide first column entry</b>"), QStringLiteral("y")});
    // The tree takes ownership of both items. The single-line entry comes first, so its height
    // must not be applied to the three-line row after it.
    tree.addTopLevelItems({plain, tall});
    // Far too narrow for the entry, so the width checked at the end can only come from the
    // delegate widening the column during layout.
    tree.setColumnWidth(0, 5);
    tree.resize(400, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree, testlimits::waitMs));

    const int plainHeight = tree.visualItemRect(plain).height();
    QVERIFY(tree.visualItemRect(tall).height() > 2 * plainHeight);
    // Laying the rows out measured them: column 0 holds the widest entry with its
    // indentation.
    QVERIFY(tree.columnWidth(0) >= int(documentSize(plain->text(0)).width()) + tree.indentation());
}

QTEST_MAIN(TestGlyphcell)
#include "tst_glyphcell.moc"
