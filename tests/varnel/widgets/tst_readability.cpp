// Whether the library's text, glyphs and icons stand out from what they are drawn
// on, under the palettes and looks a host may set, before its widgets are made or
// while they are shown: the ink of each part must reach a contrast ratio of 3:1
// (WCAG 2) with the background around it, as Qt's own list does in the same setting.

#include "contrastreadings.h"
#include "modalstep.h"
#include "scrivane/extensions/completertesting.h"
#include "testlimits.h"
#include "themeswitch.h"

#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/arborglance.h"
#include "varnel/widgets/arborpane.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/modernwindow.h"
#include "varnel/widgets/noticard.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/pariscope/extensions/mendrail.h"
#include "varnel/widgets/pariscope/extensions/pleatbar.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/rollglance.h"
#include "varnel/widgets/rollpane.h"
#include "varnel/widgets/scrivane/extensions/completer.h"
#include "varnel/widgets/scrivane/extensions/datemargin.h"
#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"
#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/statetooltip.h"
#include "varnel/widgets/toolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <utility>

using namespace varnel;
using namespace contrast;

namespace {

enum class Look { NoSheet, Light, Dark };
// The application palettes: the light one the application starts with, a dark
// desktop's, and schemes whose window and controls differ in lightness.
enum class Desktop { Light, Dark, GreyWindowDarkControls, LightWindowDarkControls, DarkWindowLightControls };
enum class Change { None, Palette, DarkLook };

// What the host sets: the palette and the look before the widgets are made, and what
// it changes while they are shown (the palette to `changedTo`, or the dark look).
struct HostSetting
{
    Desktop desktop = Desktop::Light;
    Look look = Look::NoSheet;
    Change change = Change::None;
    Desktop changedTo = Desktop::Light;
};

// A view row's style option as its delegate fills it, for the places the style gives
// the row's parts.
struct OptionReader : QStyledItemDelegate
{
    QStyleOptionViewItem option(const QAbstractItemView *view, const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.widget = view;
        option.rect = view->visualRect(index);
        option.font = view->font();
        option.fontMetrics = view->fontMetrics();
        option.decorationSize = view->iconSize();
        option.showDecorationSelected
            = view->style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, view);
        initStyleOption(&option, index);
        return option;
    }

    QRect textRect(const QAbstractItemView *view, const QModelIndex &index) const
    {
        const QStyleOptionViewItem opt = option(view, index);
        return view->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    }
};

// Three rows of plain text with the middle one current and selected.
void fillRows(QAbstractItemView *view)
{
    const QStringList texts = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    if (auto *list = qobject_cast<QListWidget *>(view)) {
        list->addItems(texts);
    } else if (auto *tree = qobject_cast<QTreeWidget *>(view)) {
        for (const QString &text : texts)
            tree->addTopLevelItem(new QTreeWidgetItem({text}));
    } else {
        auto *model = new QStandardItemModel(view);
        for (const QString &text : texts)
            model->appendRow(new QStandardItem(text));
        view->setModel(model);
    }
    view->selectionModel()->setCurrentIndex(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
}

// Measures the selected and an unselected row of a view filled by fillRows().
void addRows(Readings &readings, const QString &name, const Grab &grab, const QAbstractItemView *view)
{
    readings.addRow(name + QStringLiteral(" selected row"), grab, view, view->model()->index(1, 0));
    readings.addRow(name + QStringLiteral(" unselected row"), grab, view, view->model()->index(2, 0));
}

// The window shown near the screen's top-left corner, away from the pointer (init()
// puts it in the opposite corner); null when it never gets exposed.
template<typename Widget> std::unique_ptr<Widget> shown(std::unique_ptr<Widget> window)
{
    window->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(20, 20));
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get(), testlimits::waitMs))
        return nullptr;
    return window;
}

// Lets what a change set off run: the events it posted, and those that these post in
// turn.
bool settle()
{
    for (int round = 0; round < 2; ++round) {
        QObject context; // ends the call should the wait give up
        bool reached = false;
        QTimer::singleShot(0, &context, [&reached] { reached = true; });
        if (!testlimits::runUntil([&reached] { return reached; }))
            return false;
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(HostSetting)

class TestReadability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { _lightPalette = QApplication::palette(); }
    void init();
    void cleanupTestCase();

    void itemViews_data() { addHostRows(); }
    void itemViews();
    void completionList_data() { addHostRows(); }
    void completionList();
    void titleBars_data() { addHostRows(); }
    void titleBars();
    void tabs_data() { addHostRows(); }
    void tabs();
    void diffToolBar_data() { addHostRows(); }
    void diffToolBar();
    void diffMargins_data() { addHostRows(); }
    void diffMargins();
    void findBar_data() { addHostRows(); }
    void findBar();
    void fieldClearButton_data() { addHostRows(); }
    void fieldClearButton();
    void menuGlyphs_data() { addHostRows(); }
    void menuGlyphs();
    void menuRowIcons_data() { addHostRows(); }
    void menuRowIcons();
    void messageBoxIcon_data() { addHostRows(); }
    void messageBoxIcon();
    void stateToolTip_data() { addHostRows(); }
    void stateToolTip();

private:
    static void addHostRows();
    QPalette palette(Desktop desktop) const;
    void setUpHost(const HostSetting &host);
    [[nodiscard]] bool changeWhileShown(const HostSetting &host);

    QPalette _lightPalette;
};

void TestReadability::addHostRows()
{
    QTest::addColumn<HostSetting>("host");
    const std::pair<const char *, Desktop> desktops[] = {
        {"light palette", Desktop::Light},
        {"dark palette", Desktop::Dark},
        {"grey window, dark controls", Desktop::GreyWindowDarkControls},
        {"light window, dark controls", Desktop::LightWindowDarkControls},
        {"dark window, light controls", Desktop::DarkWindowLightControls},
    };
    const std::pair<const char *, Look> looks[]
        = {{"no sheet", Look::NoSheet}, {"light look", Look::Light}, {"dark look", Look::Dark}};
    for (const auto &[desktopName, desktop] : desktops) {
        for (const auto &[lookName, look] : looks)
            QTest::addRow("%s, %s", desktopName, lookName) << HostSetting {desktop, look};
    }
    for (const auto &[desktopName, desktop] : desktops) {
        if (desktop != Desktop::Light) {
            QTest::addRow("%s set while shown", desktopName)
                << HostSetting {Desktop::Light, Look::NoSheet, Change::Palette, desktop};
        }
    }
    QTest::newRow("light palette set while shown")
        << HostSetting {Desktop::Dark, Look::NoSheet, Change::Palette, Desktop::Light};
    QTest::newRow("light palette set while shown over a grey window")
        << HostSetting {Desktop::GreyWindowDarkControls, Look::NoSheet, Change::Palette, Desktop::Light};
    QTest::newRow("dark look set while shown")
        << HostSetting {Desktop::Light, Look::NoSheet, Change::DarkLook};
}

QPalette TestReadability::palette(Desktop desktop) const
{
    switch (desktop) {
    case Desktop::Light:
        return _lightPalette;
    case Desktop::Dark:
        return darkDesktopPalette();
    case Desktop::GreyWindowDarkControls:
        return greyWindowDarkControlsPalette();
    case Desktop::LightWindowDarkControls:
        return lightWindowDarkControlsPalette();
    case Desktop::DarkWindowLightControls:
        return darkWindowLightControlsPalette();
    }
    return _lightPalette;
}

// Every row starts from the application as it started, with a fresh theme: a theme
// remembers what a host set on it. The widgets of the row before are gone by now.
void TestReadability::init()
{
    qApp->setStyleSheet(QString());
    QApplication::setPalette(_lightPalette);
    delete QTheme::instanceIfExists();
}

void TestReadability::cleanupTestCase()
{
    init();
}

void TestReadability::setUpHost(const HostSetting &host)
{
    QApplication::setPalette(palette(host.desktop));
    if (host.look != Look::NoSheet) {
        const bool dark = host.look == Look::Dark;
        QTheme::instance()->setDark(dark);
        qApp->setStyleSheet(applicationSheet(dark));
    }
}

bool TestReadability::changeWhileShown(const HostSetting &host)
{
    switch (host.change) {
    case Change::None:
        return true;
    case Change::Palette:
        QApplication::setPalette(palette(host.changedTo));
        break;
    case Change::DarkLook:
        QTheme::instance()->setDark(true);
        qApp->setStyleSheet(applicationSheet(true));
        break;
    }
    return settle();
}

// The four HTML item views, beside Qt's own list.
void TestReadability::itemViews()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    auto window = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(window.get());
    auto *qtList = new QListWidget;
    const std::pair<QString, QAbstractItemView *> views[] = {
        {QStringLiteral("QListWidget"), qtList},
        {QStringLiteral("QRollpane"), new QRollpane},
        {QStringLiteral("QRollglance"), new QRollglance},
        {QStringLiteral("QArborpane"), new QArborpane},
        {QStringLiteral("QArborglance"), new QArborglance},
    };
    for (const auto &[name, view] : views) {
        layout->addWidget(view);
        fillRows(view);
    }
    window = shown(std::move(window));
    QVERIFY(window);
    QVERIFY(changeWhileShown(host));

    const Grab grab(window.get());
    // Qt's own list reads here. Its selected row is no yardstick: Fusion's white on its
    // highlight is itself close to the limit.
    Readings baseline;
    baseline.addRow(QStringLiteral("QListWidget row"), grab, qtList, qtList->model()->index(2, 0));
    QVERIFY2(baseline.failures().isEmpty(), qPrintable(baseline.failures()));
    Readings readings;
    for (const auto &[name, view] : views) {
        if (view != qtList)
            addRows(readings, name, grab, view);
    }
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// The code editor's completion pop-over, opened by typing.
void TestReadability::completionList()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    auto editor = std::make_unique<QScrivane>(nullptr, completertesting::features());
    editor->resize(400, 300);
    editor = shown(std::move(editor));
    QVERIFY(editor);
    editor->setFocus();
    completertesting::Host answers(editor.get(), completertesting::Host::AtOnce);
    QVERIFY(completertesting::type(*editor, QStringLiteral("fo")));
    CompleterPopover *popover = completertesting::popoverOf(*editor);
    QTRY_VERIFY_WITH_TIMEOUT(popover->isVisible(), testlimits::waitMs);
    QVERIFY(QTest::qWaitForWindowExposed(popover, testlimits::waitMs));
    QVERIFY(changeWhileShown(host));

    QRollglance *list = popover->findChild<QRollglance *>();
    QVERIFY(list);
    QVERIFY(list->model()->rowCount() >= 2);
    const QModelIndex current = list->currentIndex();
    QVERIFY(current.isValid());
    QVERIFY(list->selectionModel()->isSelected(current));
    const Grab grab(list);
    Readings readings;
    readings.addRow(QStringLiteral("selected proposal"), grab, list, current);
    readings.addRow(QStringLiteral("unselected proposal"), grab, list,
                    list->model()->index(current.row() == 0 ? 1 : 0, 0));
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// The frameless windows' Minimize, Maximize and Close glyphs and their title.
void TestReadability::titleBars()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    std::unique_ptr<QWidget> windows[]
        = {std::make_unique<QModernMainWindow>(), std::make_unique<QModernDialog>()};
    for (auto &window : windows) {
        window->setWindowTitle(QStringLiteral("Readable Title"));
        window->resize(480, 240);
        window = shown(std::move(window));
        QVERIFY(window);
    }
    QVERIFY(changeWhileShown(host));

    Readings readings;
    for (const auto &window : windows) {
        const QString name = QString::fromLatin1(window->metaObject()->className()).section(u':', -1);
        QModernTitleBar *bar = window->findChild<QModernTitleBar *>();
        QVERIFY(bar);
        // The bar alone: the window's frame line runs over its outer edge.
        const Grab grab(bar);
        using Button = QModernTitleBar::WindowButton;
        for (const Button button : {Button::Minimize, Button::Maximize, Button::Close}) {
            QAbstractButton *key = bar->windowButton(button);
            QVERIFY(key->isVisible());
            readings.addIcon(name + u' ' + key->objectName(), grab, key);
        }
        auto *title = bar->findChild<QLabel *>(QStringLiteral("title-bar-title"));
        QVERIFY(title);
        readings.addLabel(name + u' ' + title->objectName(), grab, title);
    }
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// QFolimark's tab titles and the close button of the selected tab.
void TestReadability::tabs()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    auto tabs = std::make_unique<QFolimark>();
    tabs->addTab(new QWidget, QStringLiteral("First"));
    tabs->addTab(new QWidget, QStringLiteral("Second"));
    tabs->resize(400, 200);
    tabs = shown(std::move(tabs));
    QVERIFY(tabs);
    QVERIFY(changeWhileShown(host));

    const Grab grab(tabs.get());
    Readings readings;
    const QList<Tab *> all = tabs->findChildren<Tab *>();
    QCOMPARE(all.size(), 2);
    for (const Tab *tab : all) {
        auto *label = tab->findChild<QLabel *>();
        QVERIFY(label);
        readings.addLabel(QStringLiteral("tab \"%1\" title").arg(tab->text()), grab, label);
        if (tab->isSelected()) {
            auto *close = tab->findChild<QGadgetkey *>();
            QVERIFY(close && close->isVisible());
            readings.addIcon(QStringLiteral("selected tab's close button"), grab, close);
        }
    }
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// The diff viewer's tool buttons.
void TestReadability::diffToolBar()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    auto viewer = std::make_unique<QPariscope>();
    viewer->setBasePlainText(QStringLiteral("one\ntwo\n"));
    viewer->setTargetPlainText(QStringLiteral("one\nthree\n"));
    viewer->resize(700, 300);
    viewer = shown(std::move(viewer));
    QVERIFY(viewer);
    QVERIFY(changeWhileShown(host));

    auto *bar = viewer->findChild<QViewToolBar *>();
    QVERIFY(bar);
    const Grab grab(viewer.get());
    Readings readings;
    for (::QAction *action : bar->actions()) {
        if (action->icon().isNull())
            continue;
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        QVERIFY(button && button->isVisible());
        readings.addIcon(QStringLiteral("\"%1\" button").arg(action->text()), grab, button);
    }
    QCOMPARE(readings.size(), 4);
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// The diff viewer's margins: the chevron of a folded stretch and the patch arrow of
// a difference block, on the editors' side area.
void TestReadability::diffMargins()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    QStringList base;
    for (int line = 1; line <= 12; ++line)
        base << QStringLiteral("line %1").arg(line);
    QStringList target = base;
    target[5] = QStringLiteral("changed line");
    auto viewer = std::make_unique<QPariscope>();
    viewer->setBasePlainText(base.join(u'\n'));
    viewer->setTargetPlainText(target.join(u'\n'));
    viewer->resize(700, 400);
    viewer = shown(std::move(viewer));
    QVERIFY(viewer);
    viewer->refresh();
    QTextDocumentEx *document = viewer->baseDocument();
    QVERIFY(document->foldRegionAt(0));
    document->foldRegion(0);
    QVERIFY(changeWhileShown(host));

    Readings readings;
    DiffMendrail *patches = viewer->_baseApplyPanel;
    QVERIFY(patches);
    const Grab patchGrab(patches);
    QVERIFY(!patches->_buttonBoxes.isEmpty());
    readings.add(QStringLiteral("patch arrow"), patchGrab, patches,
                 patches->_buttonBoxes.first().rect.toAlignedRect());
    // The chevron is a square of the font's height, centred across the margin on the
    // folded row's last line.
    DiffPleatbar *folds = viewer->_basePleatbar;
    QVERIFY(folds);
    const QScrivane *editor = folds->editor();
    const QList<QVisibleBlock> rows = editor->visibleBlocks();
    QVERIFY(!rows.isEmpty() && rows.first().block.blockNumber() == 0);
    const QTextLayout *layout = rows.first().block.layout();
    const int m = editor->fontMetrics().height();
    const qreal h = layout->lineAt(layout->lineCount() - 1).height();
    const QRectF chevron(QPointF((folds->width() - m) / 2.0, rows.first().bottom - (h + m) / 2),
                         QSizeF(m, m));
    readings.add(QStringLiteral("fold chevron"), Grab(folds), folds, chevron.toAlignedRect());
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// The code editor's find-and-replace bar.
void TestReadability::findBar()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    auto editor = std::make_unique<QScrivane>();
    editor->setPlainText(QStringLiteral("find me, find me again"));
    editor->resize(600, 300);
    editor = shown(std::move(editor));
    QVERIFY(editor);
    auto *panel = editor->extension<FindReplacePanel>();
    QVERIFY(panel);
    panel->openSearch();
    QVERIFY(panel->isVisible());
    QVERIFY(changeWhileShown(host));

    const Grab grab(editor.get());
    Readings readings;
    const QList<QGadgetkey *> buttons = panel->findChildren<QGadgetkey *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(buttons.size(), 8);
    for (const QGadgetkey *button : buttons) {
        QVERIFY(button->isVisible());
        readings.addIcon(QStringLiteral("\"%1\" button").arg(button->namedIcon()), grab, button);
    }
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// QFieldrix's clear button, which shows while the field has focus and text.
void TestReadability::fieldClearButton()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    auto window = std::make_unique<QWidget>();
    auto *field = new QFieldrix(QStringLiteral("some text"));
    field->setClearButtonEnabled(true);
    (new QHBoxLayout(window.get()))->addWidget(field);
    window->resize(300, 80);
    window = shown(std::move(window));
    QVERIFY(window);
    field->setFocus();
    auto *clear = field->findChild<ClearButton *>();
    QVERIFY(clear);
    QTRY_VERIFY_WITH_TIMEOUT(clear->isVisible(), testlimits::waitMs);
    QVERIFY(changeWhileShown(host));

    const Grab grab(window.get());
    Readings readings;
    readings.addIcon(QStringLiteral("clear button"), grab, clear);
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// The rounded menu's check mark and sub-menu arrow, beside their rows' text.
void TestReadability::menuGlyphs()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    QObject owner;
    auto menu = std::make_unique<QOrbilist>();
    auto sub = std::make_unique<QOrbilist>(QStringLiteral("More"));
    auto *plain = new varnel::QAction(QStringLiteral("Plain Entry"), &owner);
    auto *checked = new varnel::QAction(QStringLiteral("Wrap Lines"), &owner);
    checked->setCheckable(true);
    checked->setChecked(true);
    menu->addActions({plain, checked});
    menu->addMenu(sub.get());
    menu->setCheckStateVisible(true);
    menu->show(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get(), testlimits::waitMs));
    QVERIFY(changeWhileShown(host));

    auto *list = menu->findChild<MenuActionListWidget *>();
    QVERIFY(list);
    QListWidgetItem *checkedRow = nullptr;
    QListWidgetItem *subRow = nullptr;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (isMenuItemType(item->data(MenuItemRole::Type), MenuItemType::SubMenu))
            subRow = item;
        else if (item->data(MenuItemRole::Action).value<QObject *>() == checked)
            checkedRow = item;
    }
    QVERIFY(checkedRow && subRow);
    QVERIFY(!checkedRow->isSelected() && !subRow->isSelected());

    Readings readings;
    const OptionReader reader;
    // The mark stands left of the row's text, the arrow right of it.
    const auto addCheckMark = [&](const QString &part) {
        const Grab grab(list);
        const QRect rect = list->visualItemRect(checkedRow);
        const QRect text = reader.textRect(list, list->indexFromItem(checkedRow));
        readings.add(part, grab, list->viewport(), rect.adjusted(0, 0, text.left() - rect.right() - 1, 0));
    };
    const auto addArrow = [&](const QString &part) {
        const Grab grab(list);
        const QRect rect = list->visualItemRect(subRow);
        const QRect text = reader.textRect(list, list->indexFromItem(subRow));
        // Qt's item views keep their text this far inside the style's text rectangle.
        const int textMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const int textEnd = text.left() + textMargin + list->fontMetrics().horizontalAdvance(subRow->text());
        readings.add(part, grab, list->viewport(), rect.adjusted(textEnd + 1 - rect.left(), 0, 0, 0));
    };
    addCheckMark(QStringLiteral("check mark"));
    addArrow(QStringLiteral("sub-menu arrow"));
    // A selected row shows the selection's colours, which the glyphs follow.
    list->setCurrentItem(checkedRow);
    QVERIFY(checkedRow->isSelected());
    addCheckMark(QStringLiteral("check mark on the selected row"));
    list->setCurrentItem(subRow);
    QVERIFY(subRow->isSelected());
    addArrow(QStringLiteral("sub-menu arrow on the selected row"));
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// The icons of the library's own menu entries: the code editor's context menu (its
// clipboard entries) and the timestamp margin's, on rows at rest and selected.
void TestReadability::menuRowIcons()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    auto editor = std::make_unique<QScrivane>();
    editor->setPlainText(QStringLiteral("some words to select"));
    editor->selectAll();
    auto *margin = editor->extension<Datemargin>();
    QVERIFY(margin);
    const std::pair<QString, QOrbilist *> menus[]
        = {{QStringLiteral("editor menu"), editor->_contextMenu.get()},
           {QStringLiteral("timestamp menu"), margin->_contextMenu.get()}};

    Readings readings;
    const OptionReader reader;
    int measured = 0;
    for (const auto &[name, menu] : menus) {
        menu->show(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(menu, testlimits::waitMs));
        QVERIFY(changeWhileShown(host));
        auto *list = menu->findChild<MenuActionListWidget *>();
        QVERIFY(list);
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *item = list->item(row);
            const auto *action
                = qobject_cast<const ::QAction *>(item->data(MenuItemRole::Action).value<QObject *>());
            // A disabled entry is dimmed on purpose, as in Qt's own menus.
            if (!action || action->icon().isNull() || !action->isEnabled())
                continue;
            const QModelIndex index = list->indexFromItem(item);
            const QStyleOptionViewItem option = reader.option(list, index);
            const QRect icon
                = list->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, list);
            const QString part = QStringLiteral("%1 \"%2\" icon").arg(name, action->text());
            readings.add(part, Grab(list), list->viewport(), icon);
            list->setCurrentItem(item);
            QVERIFY(item->isSelected());
            readings.add(part + QStringLiteral(" on the selected row"), Grab(list), list->viewport(), icon);
            list->setCurrentItem(nullptr);
            ++measured;
        }
        menu->hide();
    }
    // Cut, Copy and Paste with a selection, and Show Time; Undo and Redo are disabled.
    QVERIFY(measured >= 3);
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// The message box's icon, on the dialog's own background.
void TestReadability::messageBoxIcon()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    Readings readings;
    bool ran = false;
    whenModal<Noticard>([&](Noticard *dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog, testlimits::waitMs));
        QVERIFY(changeWhileShown(host));
        // Where the dialog paints it: left of the message, below the title bar.
        const QRect icon(QPoint(2 * Q_MARGIN_MEDIUM, 2 * Q_MARGIN_MEDIUM + dialog->titleBar()->height()),
                         dialog->iconSize);
        readings.add(QStringLiteral("message box icon"), Grab(dialog), dialog, icon);
        ran = true;
    });
    QNoticard::warning(QStringLiteral("The disk is nearly full."));
    QVERIFY(ran);
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

// QStateToolTip's title and content, on the panel it paints itself.
void TestReadability::stateToolTip()
{
    QFETCH(HostSetting, host);
    setUpHost(host);
    auto window = std::make_unique<QWidget>();
    auto *tip = new QStateToolTip(QStringLiteral("Indexing"), QStringLiteral("3 of 9 files"), window.get());
    tip->move(10, 10);
    tip->resize(tip->sizeHint());
    window->resize(tip->width() + 20, tip->height() + 20);
    window = shown(std::move(window));
    QVERIFY(window);
    QVERIFY(changeWhileShown(host));

    const Grab grab(tip);
    Readings readings;
    for (const QLabel *label : tip->findChildren<QLabel *>()) {
        const bool title = label->text() == tip->title();
        readings.addLabel(title ? QStringLiteral("title") : QStringLiteral("content"), grab, label);
    }
    QCOMPARE(readings.size(), 2);
    QVERIFY2(readings.failures().isEmpty(), qPrintable(readings.failures()));
}

QTEST_MAIN(TestReadability)
#include "tst_readability.moc"
