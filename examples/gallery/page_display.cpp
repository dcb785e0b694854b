/*
 * Builds a gallery page with rich-text list and tree rows, eliding labels, a crumb trail, lines
 * and spacers, and a status label at the bottom. The constructor calls one helper per row, and
 * some of these helpers also set the pointer members that later code relies on. List and tree
 * items are created blank; applyTheme() then writes their text and icons from two entry lists
 * matched by position. It runs once at the end of construction and again when the theme reports a
 * change, because the colours are written into both the style sheet and the item HTML.
 */
#include "pages.h"

#include "pagekit.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/arborpane.h"
#include "varnel/widgets/clipcaption.h"
#include "varnel/widgets/fenceline.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/pressknob.h"
#include "varnel/widgets/rollpane.h"
#include "varnel/widgets/spacer.h"
#include "varnel/widgets/stylehelpers.h"
#include "varnel/widgets/trailtag.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

using namespace varnel;

namespace {

// The host's look for this page, in the theme's colours; the crumb trail takes its
// link colour from here, as an application style sheet would give it.
QString pageStyleSheet()
{
    const QThemePalette p = QTheme::instance()->palette();
    // The selectors are built from the meta-objects rather than typed out, so a renamed class does
    // not leave a stale name in the sheet.
    const QString trail = styleSheetClassName(&QTrailtag::staticMetaObject);
    const QString hLine = styleSheetClassName(&QHLine::staticMetaObject);
    const QString vLine = styleSheetClassName(&QVLine::staticMetaObject);
    // The ten values go in through one arg() call and are matched by number, not by place: %9 and
    // %10 are the line classes, although they appear in the text before %6. Add a new value at the
    // end of the argument list, or the existing numbers shift.
    return QStringLiteral(
               "#display-page { background: %1; }"
               "#display-page QLabel { color: %2; }"
               "#display-page QLabel[role=\"heading\"] { color: %3; font-weight: bold; }"
               "%4 { qproperty-textColor: %5; }"
               // A line draws its frame in the foreground colour over the background
               // it sets itself; the page gives both one colour.
               "%9, %10 { color: %7; }"
               "QListWidget, QTreeWidget { background: %6; selection-background-color: %7; }"
               "QHeaderView::section { background: %6; color: %3; border: none; padding: 2px 4px; }"
               "QSplitter::handle { background: %7; }"
               "QToolButton { border: none; border-radius: 4px; padding: 3px; color: %2; }"
               "QToolButton:checked { background: %7; }"
               "QPushButton { border: 1px solid %8; border-radius: 4px; padding: 4px 12px; color: %2;"
               " background: %6; }")
        .arg(p.COLOR_BACKGROUND_1, p.COLOR_TEXT_1, p.COLOR_TEXT_3, trail, p.COLOR_TEXT_2,
             p.COLOR_BACKGROUND_2, p.COLOR_BACKGROUND_4, p.COLOR_BACKGROUND_6, hLine, vLine);
}

// An item's rich text: the parts in the theme's colours, since text that the HTML
// leaves uncoloured takes the application palette's, whatever the theme.
struct Entry
{
    QString icon;
    // Name and detail are HTML and go into the markup unescaped, so a literal < or & has to be
    // written as an entity.
    QString name;
    QString detail;
};

// Passing four values to one arg() call replaces the markers in a single pass, so a "%1" inside a
// name would stay as it is. For the "copy" entry the result is a span in COLOR_TEXT_1 around
// "<b>cop</b>y", a space, and a span in COLOR_TEXT_3 around "edit action".
QString entryHtml(const Entry &entry)
{
    const QThemePalette p = QTheme::instance()->palette();
    return QStringLiteral("<span style='color:%1'>%2</span> <span style='color:%3'>%4</span>")
        .arg(p.COLOR_TEXT_1, entry.name, p.COLOR_TEXT_3, entry.detail);
}

// The class needs no Q_OBJECT, since it declares no signals or slots and connects lambdas. Its
// pointer members do not own anything: the widgets belong to Qt's parent tree once their layouts
// are installed.
class DisplayPage : public QWidget
{
public:
    DisplayPage()
    {
        // Must match the "#display-page" selectors of the style sheet, or the page loses its
        // background and label colours.
        setObjectName(QStringLiteral("display-page"));
        // Asks for the page's own background to be painted from the style sheet.
        setAttribute(Qt::WA_StyledBackground);
        _status = new QLabel(QStringLiteral("Click a crumb, or drag the splitter to elide the labels."));

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE);
        layout->setSpacing(Q_SPACING_LARGE);
        layout->addLayout(themeRow());
        layout->addWidget(pageHeading(QStringLiteral("HTML list and tree")));
        layout->addLayout(viewRow(), 1);
        layout->addWidget(pageHeading(QStringLiteral("Eliding labels (drag the handle)")));
        layout->addWidget(elidingRow());
        layout->addWidget(pageHeading(QStringLiteral("Breadcrumb trail")));
        layout->addWidget(trail());
        layout->addWidget(pageHeading(QStringLiteral("Lines and spacers")));
        layout->addLayout(lineRow());
        layout->addWidget(new QHLine(nullptr, 1, false));
        layout->addWidget(_status);

        // With the page as context object the connection ends when the page is destroyed, so the
        // theme cannot call into a deleted page.
        connect(QTheme::instance(), &QTheme::changed, this, [this] { applyTheme(); });
        // Has to follow viewRow(), which creates the list and tree that this call fills.
        applyTheme();
    }

private:
    QHBoxLayout *themeRow()
    {
        QGadgetkey *dark = darkThemeToggle();
        // `gallery --demo` clicks it.
        auto *demo = new QPressknob(QStringLiteral("Dark theme, second crumb"));
        demo->setObjectName(QStringLiteral("gallery-demo"));
        // _trail is still null when this is connected, because trail() runs further down the
        // constructor. The lambda reads the member at click time, when it is set.
        connect(demo, &QPushButton::clicked, this, [this] {
            QTheme::instance()->setDark(true);
            // Emits the trail's link signal in place of a real click on the link. Counting from 0,
            // "#1" is the second crumb, "projects".
            Q_EMIT _trail->linkActivated(QStringLiteral("#1"));
        });
        auto *row = new QHBoxLayout;
        row->addWidget(dark);
        row->addWidget(demo);
        row->addStretch(1);
        return row;
    }

    QHBoxLayout *viewRow()
    {
        _list = new QRollpane;
        // Rows are as tall as their text, so the icons are kept to the text's size.
        _list->setIconSize(QSize(16, 16));
        _listEntries = {
            {QStringLiteral("copy"), QStringLiteral("<b>cop</b>y"), QStringLiteral("edit action")},
            {QStringLiteral("paste"), QStringLiteral("<b>p</b>aste"), QStringLiteral("edit action")},
            {QStringLiteral("history"), QStringLiteral("<b>h</b>istory"), QStringLiteral("<i>panel</i>")},
            {QStringLiteral("close"), QStringLiteral("<s>close</s>"), QStringLiteral("removed")},
            {QString(), QStringLiteral("two<br>lines"), QStringLiteral("without icon")},
        };
        // One blank item per entry, in the same order: applyTheme() dereferences item(i) for entry
        // i, so there must be at least as many items as entries.
        for (int i = 0; i < _listEntries.size(); ++i)
            _list->addItem(new QListWidgetItem);
        // Rows count from 0, so "paste" starts as the current row.
        _list->setCurrentRow(1);

        _tree = new QArborpane;
        _tree->setColumnCount(2);
        _tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Kind")});
        // Passing the parent to the constructor both inserts an item and hands over its ownership,
        // so the leaf pointers need not be kept. The shape is src, below it widgets with three
        // leaves, then a second top-level item: six in total.
        auto *src = new QTreeWidgetItem(_tree);
        auto *widgets = new QTreeWidgetItem(src);
        for (int i = 0; i < 3; ++i)
            new QTreeWidgetItem(widgets);
        new QTreeWidgetItem(_tree);
        // Expands the items that exist at this moment, so it comes after they are built.
        _tree->expandAll();
        _tree->setCurrentItem(widgets->child(1));
        // Listed in the order a depth-first walk meets the items: src, widgets, its three
        // children, README. A new tree item needs its entry at the matching place, or the rows
        // after it show a neighbour's text.
        _treeEntries = {
            {QString(), QStringLiteral("<b>src</b>"), QStringLiteral("folder")},
            {QString(), QStringLiteral("<b>widgets</b>"), QStringLiteral("folder")},
            {QStringLiteral("checked"), QStringLiteral("glyphcell.cpp"), QStringLiteral("source")},
            {QStringLiteral("checked"), QStringLiteral("trailtag.cpp"), QStringLiteral("source")},
            {QStringLiteral("history"), QStringLiteral("clipcaption.cpp"), QStringLiteral("<i>changed</i>")},
            {QString(), QStringLiteral("README"), QStringLiteral("text")},
        };

        auto *row = new QHBoxLayout;
        row->addWidget(_list, 1);
        row->addWidget(_tree, 2);
        return row;
    }

    QSplitter *elidingRow()
    {
        const QString path = QStringLiteral("/home/user/projects/varnel/src/varnel/widgets/clipcaption.cpp");
        auto *end = new QClipcaption(path);
        auto *middle = new QClipcaption(path);
        middle->setElideMode(Qt::ElideMiddle);
        auto *right = new QClipcaption(QStringLiteral("Right-aligned & shortened at the start"));
        right->setElideMode(Qt::ElideLeft);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *splitter = new QSplitter;
        for (QClipcaption *label : {end, middle, right})
            splitter->addWidget(label);
        // These act as proportions when the splitter is not 800 pixels wide: QSplitter shares out
        // the difference by relative size.
        splitter->setSizes({180, 220, 400});
        return splitter;
    }

    QTrailtag *trail()
    {
        // Two parallel lists, texts first and values second, paired by index: "src" goes with
        // "/home/projects/varnel/src". Keep them the same length.
        _trail = new QTrailtag({QStringLiteral("home"), QStringLiteral("projects"), QStringLiteral("varnel"),
                                QStringLiteral("src"), QStringLiteral("<b>widgets</b>")},
                               {QStringLiteral("/home"), QStringLiteral("/home/projects"),
                                QStringLiteral("/home/projects/varnel"),
                                QStringLiteral("/home/projects/varnel/src"),
                                QStringLiteral("/home/projects/varnel/src/widgets")});
        connect(_trail, &QTrailtag::crumbClicked, this, [this](const QString &text, const QVariant &value) {
            _status->setText(QStringLiteral("Crumb clicked: %1, value %2").arg(text, value.toString()));
        });
        return _trail;
    }

    QHBoxLayout *lineRow()
    {
        // The widgets have no parent yet; they get the page as parent when the constructor adds
        // this row to the page's layout.
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Left")));
        row->addWidget(new QVLine);
        row->addWidget(new QLabel(QStringLiteral("Middle")));
        row->addWidget(new QVLine(nullptr, 3, true, 24));
        row->addWidget(new QLabel(QStringLiteral("a spacer takes the rest")));
        row->addWidget(new QHSpacer);
        row->addWidget(new QLabel(QStringLiteral("Right")));
        return row;
    }

    // Safe to repeat, as it overwrites texts and icons in place and leaves the items, the current
    // row and the expansion alone.
    void applyTheme()
    {
        setStyleSheet(pageStyleSheet());
        QTheme *theme = QTheme::instance();
        for (int i = 0; i < _listEntries.size(); ++i) {
            QListWidgetItem *item = _list->item(i);
            item->setText(entryHtml(_listEntries.at(i)));
            item->setIcon(theme->icon(_listEntries.at(i).icon));
        }
        int i = 0;
        // The iterator visits parents before their children, which is the order of _treeEntries.
        // The loop stops at whichever runs out first, the items or the entries.
        for (QTreeWidgetItemIterator it(_tree); *it && i < _treeEntries.size(); ++it, ++i) {
            // The two columns are separate cells, so each gets a span of its own instead of the
            // joined line from entryHtml().
            const Entry &entry = _treeEntries.at(i);
            (*it)->setText(0,
                           QStringLiteral("<span style='color:%1'>%2</span>")
                               .arg(theme->palette().COLOR_TEXT_1, entry.name));
            (*it)->setText(1,
                           QStringLiteral("<span style='color:%1'>%2</span>")
                               .arg(theme->palette().COLOR_TEXT_3, entry.detail));
            (*it)->setIcon(0, theme->icon(entry.icon));
        }
    }

    QLabel *_status = nullptr;
    QRollpane *_list = nullptr;
    QArborpane *_tree = nullptr;
    QTrailtag *_trail = nullptr;
    QList<Entry> _listEntries;
    QList<Entry> _treeEntries;
};

} // namespace

// The page is returned without a parent, so the caller has to give it one or delete it.
QWidget *createDisplayPage()
{
    return new DisplayPage;
}
