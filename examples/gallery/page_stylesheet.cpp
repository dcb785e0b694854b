/*
 * Sets Qt's common widgets beside the library's own badges, state tool tip and scroll-bar parts on
 * one page, in various states, so that a style sheet can be seen on all of them together. Three
 * helpers build the groups without a parent, and createStyleSheetPage() adds them to its layout,
 * which makes the page their owner. No style sheet is set here, so the look comes from outside the
 * page. Nothing stays live after building except the tool bar's icons, which are fetched again
 * when the theme changes.
 */
#include "pages.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/infobadge.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrollbarparts.h"
#include "varnel/widgets/statetooltip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace varnel;

namespace {

// The widgets are created without a parent. The grid belongs to the group, so adding them to it
// makes them the group's children; one left out of the grid would never show and would leak.
QWidget *buttonsAndFields()
{
    auto *group = new QGroupBox(QStringLiteral("Buttons and fields"));
    auto *grid = new QGridLayout(group);
    auto *push = new QPushButton(QStringLiteral("Push button"));
    auto *disabled = new QPushButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto *tool = new QToolButton;
    tool->setText(QStringLiteral("Tool"));
    auto *checked = new QToolButton;
    checked->setText(QStringLiteral("Checked"));
    // Must come before setChecked(), which does nothing on a button that isn't checkable.
    checked->setCheckable(true);
    checked->setChecked(true);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Combo box"), QStringLiteral("Second"), QStringLiteral("Third")});
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("Line edit"));
    auto *check = new QCheckBox(QStringLiteral("Check box"));
    check->setChecked(true);
    auto *radio = new QRadioButton(QStringLiteral("Radio button"));
    radio->setChecked(true);
    auto *slider = new QSlider(Qt::Horizontal);
    // A slider runs from 0 to 99 by default and a progress bar from 0 to 100, so both stand
    // part-way and show their filled and empty sides.
    slider->setValue(40);
    auto *progress = new QProgressBar;
    progress->setValue(65);

    grid->addWidget(push, 0, 0);
    grid->addWidget(disabled, 0, 1);
    grid->addWidget(tool, 0, 2);
    grid->addWidget(checked, 0, 3);
    // The first row sets four columns. A wide field takes two of them, here columns 0 and 1, and
    // the combo box columns 2 and 3.
    grid->addWidget(edit, 1, 0, 1, 2);
    grid->addWidget(combo, 1, 2, 1, 2);
    grid->addWidget(check, 2, 0);
    grid->addWidget(radio, 2, 1);
    grid->addWidget(new QSpinBox, 2, 2, 1, 2);
    grid->addWidget(slider, 3, 0, 1, 2);
    grid->addWidget(progress, 3, 2, 1, 2);
    return group;
}

// The widgets that exist for the style sheet to address: badges of every level, a
// state tool tip and the scroll-bar parts.
QWidget *styledParts()
{
    auto *group = new QGroupBox(QStringLiteral("Badges, state tool tip, scroll-bar parts"));
    auto *layout = new QHBoxLayout(group);
    // The texts go through fromLatin1() below, so they must stay within Latin-1.
    const std::pair<QInfoBadge::Level, const char *> levels[] = {
        {QInfoBadge::Level::Information, "1"}, {QInfoBadge::Level::Success, "OK"},
        {QInfoBadge::Level::Attention, "12"},  {QInfoBadge::Level::Warning, "!"},
        {QInfoBadge::Level::Error, "99+"},
    };
    // Centring keeps a badge at its own height; without an alignment the layout would stretch it
    // to the height of the row.
    for (const auto &[level, text] : levels)
        layout->addWidget(new QInfoBadge(QString::fromLatin1(text), level), 0, Qt::AlignVCenter);
    layout->addSpacing(Q_SPACING_LARGE);
    layout->addWidget(new QStateToolTip(QStringLiteral("Indexing"), QStringLiteral("42 of 120 files read")));
    layout->addSpacing(Q_SPACING_LARGE);
    auto *groove = new QScrollBarGroove;
    groove->setFixedSize(8, 64);
    auto *handle = new QScrollBarHandle(groove);
    // The groove has no layout, so its handle is placed by hand, in the groove's coordinates: from
    // y 12 to 40 of 64, which leaves 24 pixels of groove below it.
    handle->setGeometry(0, 12, 8, 28);
    layout->addWidget(groove, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return group;
}

QWidget *editorsAndViews()
{
    auto *window = new QMainWindow;
    // A QMainWindow is a top-level window by default. As a plain widget it can sit in the page's
    // layout and still offer a tool bar area and a central widget.
    window->setWindowFlags(Qt::Widget);
    auto *bar = window->addToolBar(QStringLiteral("Tools"));
    // Lets a style sheet address this one tool bar as #top-tool-bar.
    bar->setObjectName(QStringLiteral("top-tool-bar"));
    QAction *run = bar->addAction(QStringLiteral("Run"));
    QAction *watch = bar->addAction(QStringLiteral("Watch"));
    watch->setCheckable(true);
    watch->setChecked(true);
    // An icon already set on an action doesn't follow the theme, so this runs once now and again
    // on every change. The bar is the connection's context and the parent of both actions, so the
    // handler can't outlive them.
    auto setIcons = [run, watch] {
        run->setIcon(QTheme::instance()->icon(QStringLiteral("chevronRight")));
        watch->setIcon(QTheme::instance()->icon(QStringLiteral("checked")));
    };
    setIcons();
    QObject::connect(QTheme::instance(), &QTheme::changed, bar, setIcons);
    bar->addWidget(new QLabel(QStringLiteral("Label in a tool bar")));

    auto *splitter = new QSplitter;
    auto *tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    auto *src = new QTreeWidgetItem(tree, {QStringLiteral("src"), QString()});
    new QTreeWidgetItem(src, {QStringLiteral("main.cpp"), QStringLiteral("2 KB")});
    new QTreeWidgetItem(src, {QStringLiteral("window.cpp"), QStringLiteral("5 KB")});
    // Expands the items that exist at this moment, so it has to follow their creation.
    tree->expandAll();
    tree->setCurrentItem(src->child(0));
    auto *list = new QListWidget;
    list->addItems({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
    list->setCurrentRow(1);
    auto *plain = new QPlainTextEdit(QStringLiteral("def greet(name):\n    return f\"Hello, {name}\"\n"));
    auto *rich = new QTextEdit;
    rich->setHtml(QStringLiteral("<p><b>Rich text</b> on the rich-text background.</p>"));
    splitter->addWidget(tree);
    splitter->addWidget(list);
    splitter->addWidget(plain);
    splitter->addWidget(rich);
    window->setCentralWidget(splitter);
    return window;
}

} // namespace

QWidget *createStyleSheetPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Qt's common widgets and the style-only widgets of the "
                                                "library. Pick a style sheet at the top right.")));
    layout->addWidget(buttonsAndFields());
    layout->addWidget(styledParts());
    // The stretch gives spare height to the views, while the two groups above keep their preferred
    // height.
    layout->addWidget(editorsAndViews(), 1);
    return page;
}
