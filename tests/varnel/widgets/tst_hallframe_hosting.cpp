// A host's main window holding the library's widgets in every dock group, driven
// with keys and the mouse as a user would, through theme switches and the
// application style sheet, with things going away in awkward orders. Qt reports
// nothing about any of it, the theme keeps no connection to what is gone, and the
// sanitized build finds nothing dangling or leaked.

#include "folimarktesting.h"

#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/completermenu.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/fenceline.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/hallframe.h"
#include "varnel/widgets/livrey.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/pressknob.h"
#include "varnel/widgets/toolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace varnel;
using namespace folimarktesting;
using Area = QHallframe::Area;

namespace {

QStringList messages;
QtMessageHandler previousHandler = nullptr;

// Everything Qt or the library reports, less what the offscreen platform says of itself.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg
        && !message.startsWith(QLatin1String("This plugin does not support")))
        messages << message;
    previousHandler(type, context, message);
}

void applyTheme(bool dark)
{
    QTheme::instance()->setDark(dark);
    qApp->setStyleSheet(
        QLivrey(QFontMetrics(QApplication::font()), dark ? Palette::dark() : Palette::light()).toString());
    QApplication::processEvents();
}

// The line edit, its own completion menu in reach.
class Edit : public QFieldrix
{
public:
    CompleterMenu *completion() const { return _completerMenu; }
};

// A dock panel: a tab widget whose tabs close on request, and a line edit that
// completes from a word list.
struct Panel
{
    explicit Panel(const QString &name)
        : widget(new QWidget)
        , tabs(new QFolimark)
        , edit(new Edit)
    {
        widget->setObjectName(name);
        for (const char *page : {"one", "two", "three"})
            tabs->addTab(new QLabel(QLatin1String(page)), QLatin1String(page), QIcon(),
                         QStringLiteral("close"));
        QObject::connect(tabs, &QFolimark::tabCloseRequested, tabs, [tabs = tabs](int index) {
            QWidget *page = tabs->widget(index);
            tabs->removeTab(index);
            delete page;
        });
        edit->setClearButtonEnabled(true);
        edit->setCompleter(new QCompleter(QStringList {"alpha", "alps", "beta"}, edit));
        auto *layout = new QVBoxLayout(widget);
        layout->addWidget(tabs);
        layout->addWidget(edit);
    }

    Tab *tab(int index) const { return tabAt(barOf(tabs), index); }

    QWidget *widget;
    QFolimark *tabs;
    Edit *edit;
};

CompleterMenu *shownCompletion()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *menu = qobject_cast<CompleterMenu *>(window);
        if (menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

MenuActionListWidget *listOf(QOrbilist *menu)
{
    return menu->findChild<MenuActionListWidget *>();
}

} // namespace

class TestHallframeHosting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(recordMessage); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init() { messages.clear(); }
    void cleanup()
    {
        QTheme::instance()->setDark(false);
        qApp->setStyleSheet(QString());
    }

    void userSession();
    void menuOwnerGoesWhileItsMenusAreOpen();
};

void TestHallframeHosting::userSession()
{
    const int receiversBefore = themeReceivers();
    auto *window = new QHallframe;
    QSignalSpy closed(window, &QHallframe::closed);

    QList<Panel> panels;
    QList<QGadgetkey *> buttons;
    const Area areas[] = {Area::Left, Area::Right, Area::BottomLeft, Area::BottomRight};
    for (Area area : areas) {
        panels << Panel(QStringLiteral("panel %1").arg(panels.size()));
        buttons << window->addDockWidget(area, panels.last().widget, QIcon(), nullptr,
                                         QStringLiteral("close"));
    }

    // The top bar: a button opening a rounded menu with a sub-menu, a combo box, a
    // push button and a line, all following the theme.
    auto *menu = new QOrbilist;
    auto *subMenu = new QOrbilist(QStringLiteral("more"));
    subMenu->setParent(menu, subMenu->windowFlags());
    subMenu->addAction(new varnel::QAction(QStringLiteral("deeper"), subMenu));
    menu->addAction(new varnel::QAction(QStringLiteral("first"), menu));
    menu->addMenu(subMenu);
    auto *menuButton = new QGadgetkey(QStringLiteral("menu"), QIcon(), QStringLiteral("a menu"), false, false,
                                      {}, {}, QStringLiteral("menu-button"), QStringLiteral("chevronDown"));
    menuButton->setMenu(menu);
    auto *combo = new QDropchoiceEx;
    combo->setObjectName(QStringLiteral("combo"));
    combo->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    auto *push = new QPressknob(QStringLiteral("push"), QIcon(), QString(), false, false, {}, {},
                                QStringLiteral("close"));
    push->setObjectName(QStringLiteral("push"));
    window->toolBar()->addItem(menuButton);
    window->toolBar()->addItem(new QVLine(nullptr, 1, true, 12, QStringLiteral("line")));
    window->toolBar()->addItem(combo);
    window->toolBar()->addItem(push);

    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, testlimits::waitMs));

    // Every group's panel shows, the bottom dock split between two.
    for (QGadgetkey *button : std::as_const(buttons))
        QTest::mouseClick(button, Qt::LeftButton);
    for (const Panel &panel : std::as_const(panels))
        QVERIFY(panel.widget->isVisible());

    applyTheme(true);
    for (Panel &panel : panels) {
        // Completion by keys.
        panel.edit->setFocus();
        QTest::keyClicks(panel.edit, QStringLiteral("al"));
        // This edit's own menu, not just any completion menu that shows.
        QTRY_VERIFY_WITH_TIMEOUT(panel.edit->completion()->isVisible(), testlimits::waitMs);
        QTest::keyClick(panel.edit, Qt::Key_Down);
        QTest::keyClick(panel.edit, Qt::Key_Return);
        QCOMPARE(panel.edit->text(), QStringLiteral("alpha"));
        QVERIFY(!shownCompletion());

        // The first tab dragged sideways past the others, then closed by its button.
        Tab *first = panel.tab(0);
        QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        for (int x = 10; x <= first->width() * 3; x += 10)
            QTest::mouseMove(first, QPoint(x, 5));
        QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, QPoint(first->width() * 3, 5));
        QCOMPARE(rowTexts(barOf(panel.tabs)), (QStringList {"two", "three", "one"}));
        QCOMPARE(panel.tabs->currentIndex(), 2);
        QTest::mouseClick(panel.tab(2)->findChild<QGadgetkey *>(QStringLiteral("close")), Qt::LeftButton);
        QCOMPARE(rowTexts(barOf(panel.tabs)), (QStringList {"two", "three"}));
    }
    applyTheme(false);

    // The completer goes while its matches show; the menu still answers the keys.
    Edit *edit = panels[0].edit;
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("b"));
    QTRY_VERIFY_WITH_TIMEOUT(edit->completion()->isVisible(), testlimits::waitMs);
    QTest::keyClick(edit, Qt::Key_Down);
    delete edit->completer();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), QStringLiteral("beta"));
    QVERIFY(!shownCompletion());

    // The rounded menu and its sub-menu by keys, the theme switching under them.
    QTest::mouseClick(menuButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), testlimits::waitMs);
    QTest::keyClick(listOf(menu), Qt::Key_Up);
    QTest::keyClick(listOf(menu), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(subMenu->isVisible(), testlimits::waitMs);
    applyTheme(true);
    QTest::keyClick(listOf(subMenu), Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(!subMenu->isVisible(), testlimits::waitMs);
    QTest::keyClick(listOf(menu), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), testlimits::waitMs);

    // The combo's rounded list, twice: the second opening replaces the first menu.
    QSignalSpy activated(combo, &QComboBox::activated);
    QTest::mouseClick(combo, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(combo->popupMenu() && combo->popupMenu()->isVisible(), testlimits::waitMs);
    const QPointer<QOrbilist> firstList = combo->popupMenu();
    QTest::keyClick(listOf(firstList), Qt::Key_Escape);
    QTest::mouseClick(combo, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!firstList, testlimits::waitMs);
    QTest::keyClick(listOf(combo->popupMenu()), Qt::Key_Down);
    QTest::keyClick(listOf(combo->popupMenu()), Qt::Key_Down);
    QTest::keyClick(listOf(combo->popupMenu()), Qt::Key_Return);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 1);

    // Panels leave and come back; one is deleted while its dock shows.
    for (int i = 0; i < 4; ++i) {
        window->removeDockWidget(panels[i].widget);
        buttons[i] = window->addDockWidget(areas[i], panels[i].widget);
    }
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QVERIFY(panels[1].widget->isVisible());
    delete panels[1].widget;
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QVERIFY(panels[0].widget->isVisible());
    applyTheme(false);

    // Closed through its title bar, then deleted with everything in it.
    QTest::mouseClick(window->titleBar()->windowButton(QModernTitleBar::WindowButton::Close), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, testlimits::waitMs);
    delete window;
    QApplication::processEvents();
    QCOMPARE(themeReceivers(), receiversBefore);
    QCOMPARE(messages, QStringList());
}

void TestHallframeHosting::menuOwnerGoesWhileItsMenusAreOpen()
{
    auto *button = new QGadgetkey(QStringLiteral("menu"));
    auto *menu = new QOrbilist;
    auto *subMenu = new QOrbilist(QStringLiteral("more"));
    subMenu->addAction(new varnel::QAction(QStringLiteral("deeper"), subMenu));
    menu->addAction(new varnel::QAction(QStringLiteral("first"), menu));
    menu->addMenu(subMenu);
    button->setMenu(menu);
    button->show();
    QVERIFY(QTest::qWaitForWindowExposed(button, testlimits::waitMs));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), testlimits::waitMs);
    QTest::keyClick(listOf(menu), Qt::Key_Up);
    QTest::keyClick(listOf(menu), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(subMenu->isVisible(), testlimits::waitMs);

    // The button takes its adopted menu along; the host's sub-menu stays, on its own.
    const QPointer<QOrbilist> menuAlive(menu);
    delete button;
    QVERIFY(!menuAlive);
    QTest::keyClick(listOf(subMenu), Qt::Key_Left); // no parent left to go back to
    QTest::keyClick(listOf(subMenu), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!subMenu->isVisible(), testlimits::waitMs);
    delete subMenu;
    QCOMPARE(messages, QStringList());
}

QTEST_MAIN(TestHallframeHosting)
#include "tst_hallframe_hosting.moc"
