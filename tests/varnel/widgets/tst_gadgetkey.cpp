// The tool button and the push button share their constructor, named icons and
// tool-tip filter; the tables run over both.

#include "shownplace.h"
#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/gui/theme_p.h"
#include "varnel/widgets/buttonsetup.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/pressknob.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace varnel;

namespace {

// Pairs the arguments both button constructors share with the icon name, which each constructor
// takes separately as its last parameter. An empty initialiser leaves every field at its default,
// which is how the tests build a plain button.
struct Arguments
{
    ButtonArguments button;
    QString namedIcon;
};

// Either button class behind one face.
struct Button
{
    // Owns the button. The three functions below hold a raw pointer to the same object, so they
    // may be called only while this pointer still holds it.
    std::unique_ptr<QAbstractButton> widget;
    std::function<void(const QString &, bool)> setNamedIcon;
    std::function<QString()> namedIcon;
    std::function<QToolTipFilter *()> filter;
};

// Builds the button that a table row names. The text "tool" selects the tool button and any other
// text gives a push button, so a misspelt kind would quietly test the push button.
Button make(const QString &kind, const Arguments &a)
{
    Button b;
    if (kind == QLatin1String("tool")) {
        // The tool button's constructor takes one string more than the push button's, just before
        // the icon name. A null string fills it here, so the icon name lands in the right
        // parameter.
        auto *button
            = new QGadgetkey(a.button.text, a.button.icon, a.button.tooltip, a.button.checkable,
                             a.button.checked, a.button.triggered, a.button.toggled, QString(), a.namedIcon);
        b.widget.reset(button);
        // The lambdas capture the concrete type because QAbstractButton, the type the owner keeps,
        // has none of these methods.
        b.setNamedIcon = [button](const QString &name, bool themed) { button->setNamedIcon(name, themed); };
        b.namedIcon = [button] { return button->namedIcon(); };
        b.filter = [button] { return button->toolTipFilter(); };
    } else {
        auto *button = new QPressknob(a.button.text, a.button.icon, a.button.tooltip, a.button.checkable,
                                      a.button.checked, a.button.triggered, a.button.toggled, a.namedIcon);
        b.widget.reset(button);
        b.setNamedIcon = [button](const QString &name, bool themed) { button->setNamedIcon(name, themed); };
        b.namedIcon = [button] { return button->namedIcon(); };
        b.filter = [button] { return button->toolTipFilter(); };
    }
    return b;
}

void addKinds()
{
    QTest::addColumn<QString>("kind");
}

// Counts the connections to the theme's changed() signal. Other objects may be connected as well,
// so the tests take a count first and compare differences rather than absolute numbers.
int themeReceivers()
{
    // QObject::receivers is protected. The using declaration makes the name accessible through
    // Access, but the member pointer still has type pointer to member of QObject, so it can be
    // applied to the theme, which is not an Access.
    struct Access : QObject
    {
        using QObject::receivers;
    };
    return (QTheme::instance()->*(&Access::receivers))(SIGNAL(changed()));
}

// QIcon has no comparison operator, so icons are compared as images rendered at one fixed size.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

// Renders the named icon as the theme draws it at the time of the call. After a theme switch the
// same name gives the new colours, so a caller that needs the old picture must keep the image.
QImage themeImage(const QString &name)
{
    return imageOf(QTheme::instance()->icon(name));
}

// Flips between light and dark, so calling it twice returns to the starting theme.
void switchTheme()
{
    QTheme::instance()->setDark(!QTheme::instance()->isDark());
}

// A plain colour that does not come from the theme, which lets a test tell an icon set by hand
// from a themed one.
QIcon redIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Sends the tool-tip event directly instead of waiting for the pointer to rest. sendEvent returns
// only after the event filters have run, so the filter's state can be read at once. A filter that
// exists but is not installed on the widget would leave this false.
bool showsToolTip(QWidget *widget, QToolTipFilter *filter)
{
    widget->setToolTip(QStringLiteral("tip"));
    widget->show();
    QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), widget->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(widget, &event);
    return filter->isToolTipVisible();
}

// A rounded menu with one entry, so that it has a size.
QOrbilist *roundedMenu(QObject *owner)
{
    // The menu starts without a parent, which is the case in which a button adopts it. The entry
    // belongs to the owner instead, so it outlives the menu, and the owner must live as long as
    // the entry is needed.
    auto *menu = new QOrbilist;
    menu->addAction(new varnel::QAction(QStringLiteral("entry"), owner));
    return menu;
}

// Measures the list inside the menu and not the menu's own window, because the placement tests
// state where the list has to land.
QPoint listTopLeft(QOrbilist *menu)
{
    return menu->findChild<MenuActionListWidget *>()->mapToGlobal(QPoint(0, 0));
}

// Chooses the menu's first row: "pointer" clicks it through the menu's window, "return"
// presses Return there, "key call" hands Return to the list's keyPressEvent.
void chooseFirstRow(QOrbilist *menu, const QString &way)
{
    MenuActionListWidget *list = menu->findChild<MenuActionListWidget *>();
    if (way == u"pointer") {
        // visualItemRect is in viewport coordinates, while the click goes to the menu's window.
        // The point is therefore mapped from viewport to global and then from global to menu.
        // windowHandle() is null until the native window exists, so the menu must be shown first.
        const QPoint centre = list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center());
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->mapFromGlobal(centre));
        return;
    }
    // Return acts on the current row, so the row has to be selected before either key path runs.
    // The pointer path has already returned.
    list->setCurrentRow(0);
    if (way == u"return") {
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    } else {
        // The event lives on this stack frame, so it stays valid even if handling it deletes the
        // list. Nothing here touches the list or the menu after the call, which
        // choiceMayDeleteTheButton relies on.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        list->keyPressEvent(&event);
    }
}

} // namespace

// Qt Test runs each private slot as a test, once for every row its matching _data slot adds. Each
// test builds its own buttons; the theme is the state they share, which is why cleanup() resets
// it.
class TestGadgetkey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test row, including one that failed halfway through a theme switch, so each
    // row starts from the light theme. It also follows destructionEndsFollowing, which deletes the
    // theme, so instance() has to supply a new one here.
    void cleanup() { QTheme::instance()->setDark(false); }

    void defaults_data();
    void defaults();
    void constructorArguments_data();
    void constructorArguments();
    void handlersRunOnClicksOnly_data();
    void handlersRunOnClicksOnly();
    void throwingHandlerStaysInside_data();
    void throwingHandlerStaysInside();
    void namedIconFollowsTheThemeOnce_data();
    void namedIconFollowsTheThemeOnce();
    void unthemedAndEmptyNames_data();
    void unthemedAndEmptyNames();
    void destructionEndsFollowing_data();
    void destructionEndsFollowing();
    void libraryGlyphTakesTheButtonsColours();
    void toolTipPosition();

    void roundedMenuOpensUnderTheButton();
    void onlyTheLastRoundedMenuOpens();
    void otherMenusLeaveTheRoundedMenuInPlace();
    void adoptedMenuLivesWithTheButton();
    void choiceMayDeleteTheButton_data();
    void choiceMayDeleteTheButton();
};

// One row for each button class. Several later tests call this function from their own _data slot,
// so a row added here runs in all of them.
void TestGadgetkey::defaults_data()
{
    addKinds();
    QTest::newRow("tool") << "tool";
    QTest::newRow("push") << "push";
}

void TestGadgetkey::defaults()
{
    QFETCH(QString, kind);
    // Taken before the button is built, so that a connection made in the constructor would show up
    // in the difference.
    const int before = themeReceivers();
    Button b = make(kind, {});
    QAbstractButton *w = b.widget.get();
    QVERIFY(w->text().isEmpty());
    QVERIFY(w->icon().isNull());
    QVERIFY(w->toolTip().isEmpty());
    QVERIFY(w->objectName().isEmpty());
    QVERIFY(!w->parent());
    QVERIFY(!w->isCheckable());
    QVERIFY(!w->isChecked());
    QVERIFY(b.namedIcon().isNull());
    QCOMPARE(themeReceivers(), before);
    // Only the tool button has a popup mode. For the push button the cast gives null and the check
    // is skipped.
    if (auto *tool = qobject_cast<QToolButton *>(w))
        QCOMPARE(tool->popupMode(), QToolButton::InstantPopup);
    QVERIFY(b.filter());
    QCOMPARE(b.filter()->widget(), w);
    QVERIFY(showsToolTip(w, b.filter())); // installed
}

void TestGadgetkey::constructorArguments_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<QString>("namedIcon");
    // Kept apart from "checked" because Qt ignores setChecked(true) on a button that is not
    // checkable. The row that passes checkable false and checked true therefore expects false
    // here.
    QTest::addColumn<bool>("endsChecked");
    QTest::addColumn<QString>("shownIcon"); // a theme name, "red" or "" for none
    // Every case is added for both classes: seven rows for each kind, fourteen in all.
    for (const char *kind : {"tool", "push"}) {
        QTest::addRow("%s: texts", kind) << kind << "Save"
                                         << "Save the file" << false << false << false << "" << false << "";
        QTest::addRow("%s: empty strings count as not given", kind)
            << kind << ""
            << "" << false << false << false << "" << false << "";
        QTest::addRow("%s: checked without checkable", kind)
            << kind << ""
            << "" << false << true << false << "" << false << "";
        QTest::addRow("%s: checkable and checked", kind) << kind << ""
                                                         << "" << true << true << false << "" << true << "";
        QTest::addRow("%s: icon", kind) << kind << ""
                                        << "" << false << false << true << "" << false << "red";
        QTest::addRow("%s: named icon", kind) << kind << ""
                                              << "" << false << false << false << "copy" << false << "copy";
        // Gives both an icon and a name. The expected picture is the theme's "copy" and not the
        // red icon, so the name must be applied last or take precedence.
        QTest::addRow("%s: named icon beats icon", kind)
            << kind << ""
            << "" << false << false << true << "copy" << false << "copy";
    }
}

void TestGadgetkey::constructorArguments()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, withIcon);
    QFETCH(QString, namedIcon);
    QFETCH(bool, endsChecked);
    QFETCH(QString, shownIcon);

    const int before = themeReceivers();
    int handlerCalls = 0;
    // Both handlers raise the same counter, so one check shows that neither ran. In the row that
    // is checkable and checked, construction changes the check state, which would call the toggled
    // handler if it were already connected.
    Arguments a {{text, withIcon ? redIcon() : QIcon(), tooltip, checkable, checked,
                  [&handlerCalls] { ++handlerCalls; }, [&handlerCalls](bool) { ++handlerCalls; }},
                 namedIcon};
    Button b = make(kind, a);
    QAbstractButton *w = b.widget.get();
    QCOMPARE(w->text(), text);
    QCOMPARE(w->toolTip(), tooltip);
    QCOMPARE(w->isCheckable(), checkable);
    QCOMPARE(w->isChecked(), endsChecked);
    QCOMPARE(handlerCalls, 0); // the check state comes before the handlers
    if (shownIcon.isEmpty())
        QVERIFY(w->icon().isNull());
    else if (shownIcon == QLatin1String("red"))
        QCOMPARE(imageOf(w->icon()), imageOf(redIcon()));
    else
        QCOMPARE(imageOf(w->icon()), themeImage(shownIcon));
    QCOMPARE(b.namedIcon(), namedIcon.isEmpty() ? QString() : namedIcon);
    // A name given to the constructor makes exactly one connection to the theme. Without a name
    // there must be none, even when a plain icon was passed.
    QCOMPARE(themeReceivers(), before + (namedIcon.isEmpty() ? 0 : 1));
}

void TestGadgetkey::handlersRunOnClicksOnly_data()
{
    defaults_data();
}

void TestGadgetkey::handlersRunOnClicksOnly()
{
    QFETCH(QString, kind);
    int triggered = 0;
    QList<bool> toggled;
    Button b = make(kind,
                    {{QString(), QIcon(), QString(), true, true, [&triggered] { ++triggered; },
                      [&toggled](bool on) { toggled << on; }},
                     {}});
    QAbstractButton *w = b.widget.get();
    QVERIFY(w->isChecked());
    // The button starts checked, so the first click switches it off: one triggered call and one
    // toggled(false).
    w->click();
    QCOMPARE(triggered, 1);
    QCOMPARE(toggled, QList<bool> {false});
    QTest::mouseClick(w, Qt::LeftButton);
    QCOMPARE(triggered, 2);
    QCOMPARE(toggled, (QList<bool> {false, true}));
    // Changing the state from code emits toggled but not clicked. The button is on at this point,
    // so setChecked(false) adds false and toggle() adds true, while triggered stays at 2.
    w->setChecked(false);
    w->toggle();
    QCOMPARE(triggered, 2);
    QCOMPARE(toggled, (QList<bool> {false, true, false, true}));
}

void TestGadgetkey::throwingHandlerStaysInside_data()
{
    defaults_data();
}

void TestGadgetkey::throwingHandlerStaysInside()
{
    QFETCH(QString, kind);
    Button b = make(
        kind,
        {{QString(), QIcon(), QString(), true, false, [] { throw std::runtime_error("triggered failed"); },
          [](bool) { throw std::runtime_error("toggled failed"); }},
         {}});
    // A click changes the check state before it emits clicked, so the toggled handler throws
    // first. An expected message that never arrives fails the test, so the two lines also prove
    // that the first exception did not keep the second handler from running.
    QTest::ignoreMessage(QtWarningMsg, "varnel: a button handler threw: toggled failed");
    QTest::ignoreMessage(QtWarningMsg, "varnel: a button handler threw: triggered failed");
    b.widget->click();
    // The new check state stands although both handlers threw.
    QVERIFY(b.widget->isChecked());
}

void TestGadgetkey::namedIconFollowsTheThemeOnce_data()
{
    defaults_data();
}

void TestGadgetkey::namedIconFollowsTheThemeOnce()
{
    QFETCH(QString, kind);
    const int before = themeReceivers();
    Button b = make(kind, {});
    QAbstractButton *w = b.widget.get();
    b.setNamedIcon(QStringLiteral("cut"), true);
    // The second name must replace the first and reuse its connection. A connection for each call
    // would raise the count by 2 and leave an old name that could be applied again on a theme
    // change.
    b.setNamedIcon(QStringLiteral("paste"), true);
    QCOMPARE(themeReceivers(), before + 1);
    QCOMPARE(imageOf(w->icon()), themeImage(QStringLiteral("paste")));

    switchTheme();
    QCOMPARE(imageOf(w->icon()), themeImage(QStringLiteral("paste")));
    // Shows that the two names draw different pictures, without which the comparison above could
    // not tell which name was applied.
    QVERIFY(imageOf(w->icon()) != themeImage(QStringLiteral("cut")));

    // An icon set by hand lasts until the next theme change.
    w->setIcon(redIcon());
    switchTheme();
    QCOMPARE(imageOf(w->icon()), themeImage(QStringLiteral("paste")));
}

// The library's own glyph on a tool button: named, drawn in the button's text colour
// whatever the theme, and no longer linked to the theme.
void TestGadgetkey::libraryGlyphTakesTheButtonsColours()
{
    const int before = themeReceivers();
    QGadgetkey button;
    // Links the button to the theme first, so that the following counts show _setGlyph removing an
    // existing connection and not merely failing to add one.
    button.setNamedIcon(QStringLiteral("up"));
    QCOMPARE(themeReceivers(), before + 1);
    button._setGlyph(QStringLiteral("down"));
    QCOMPARE(themeReceivers(), before);
    QCOMPARE(button.namedIcon(), QStringLiteral("down"));
    // Evaluated afresh at each comparison, so the expected picture uses the button's palette of
    // that moment, including the red text colour set further down.
    const auto glyph = [&button] {
        return imageOf(
            detail::themeIconIn(QStringLiteral("down"), button.palette().color(QPalette::ButtonText)));
    };
    QCOMPARE(imageOf(button.icon()), glyph());
    switchTheme();
    QCOMPARE(imageOf(button.icon()), glyph());
    // Only the palette changes here and no icon method is called, so the button has to redraw the
    // glyph by itself when its palette changes.
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Qt::red);
    button.setPalette(palette);
    QCOMPARE(imageOf(button.icon()), glyph());
    button._setGlyph(QString(QLatin1String("")));
    QVERIFY(button.icon().isNull());
}

void TestGadgetkey::unthemedAndEmptyNames_data()
{
    defaults_data();
}

void TestGadgetkey::unthemedAndEmptyNames()
{
    QFETCH(QString, kind);
    const int before = themeReceivers();
    Button b = make(kind, {{QString(), QIcon(), QString(), false, false, {}, {}}, QStringLiteral("undo")});
    QAbstractButton *w = b.widget.get();
    QCOMPARE(themeReceivers(), before + 1);

    // Passing false applies the icon once and drops the connection that the constructor made for
    // "undo", which brings the count back to where it started.
    b.setNamedIcon(QStringLiteral("redo"), false);
    QCOMPARE(themeReceivers(), before);
    // Kept before the switch, because asking the theme for "redo" afterwards gives it in the new
    // colour.
    const QImage shown = imageOf(w->icon());
    QCOMPARE(shown, themeImage(QStringLiteral("redo")));
    switchTheme();
    QCOMPARE(imageOf(w->icon()), shown); // unchanged, now in the old colour
    // Confirms that the theme draws "redo" differently now. If both themes gave the same picture,
    // the unchanged icon would prove nothing.
    QVERIFY(shown != themeImage(QStringLiteral("redo")));
    QCOMPARE(b.namedIcon(), QStringLiteral("redo"));

    // The empty name: set once, connected, never re-applied.
    b.setNamedIcon(QString(""), true);
    QCOMPARE(themeReceivers(), before + 1);
    QVERIFY(w->icon().isNull());
    w->setIcon(redIcon());
    switchTheme();
    QCOMPARE(imageOf(w->icon()), imageOf(redIcon()));
}

void TestGadgetkey::destructionEndsFollowing_data()
{
    defaults_data();
}

void TestGadgetkey::destructionEndsFollowing()
{
    QFETCH(QString, kind);
    const int before = themeReceivers();
    {
        Button following
            = make(kind, {{QString(), QIcon(), QString(), false, false, {}, {}}, QStringLiteral("up")});
        Button plain = make(kind, {});
        // Two buttons are alive, but only the named one is connected, so the count rises by 1.
        // Both are destroyed at the end of this block.
        QCOMPARE(themeReceivers(), before + 1);
    }
    QCOMPARE(themeReceivers(), before);

    // Without a theme, destruction touches nothing and makes no theme.
    Button following
        = make(kind, {{QString(), QIcon(), QString(), false, false, {}, {}}, QStringLiteral("up")});
    // Deleting the theme while a button still follows it leaves that button to be destroyed with
    // no theme present.
    delete QTheme::instance();
    following.widget.reset();
    // Asks with instanceIfExists(), because instance() could create the very theme whose absence
    // is being checked.
    QVERIFY(!QTheme::instanceIfExists());
}

void TestGadgetkey::toolTipPosition()
{
    QGadgetkey tool;
    QPressknob push;
    // The two buttons get different positions, so each filter must report the value given to its
    // own button.
    tool.setToolTipPosition(QToolTipPosition::Right);
    push.setToolTipPosition(QToolTipPosition::BottomRight);
    QCOMPARE(tool.toolTipFilter()->position(), QToolTipPosition::Right);
    QCOMPARE(push.toolTipFilter()->position(), QToolTipPosition::BottomRight);
}

void TestGadgetkey::roundedMenuOpensUnderTheButton()
{
    QWidget window;
    window.setGeometry(100, 200, 300, 200);
    auto *button = new QGadgetkey(QStringLiteral("Menu"));
    button->setParent(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
    // The button 24 pixels high with its top-left corner at global (100, 200).
    button->setGeometry(QRect(window.mapFromGlobal(QPoint(100, 200)), QSize(60, 24)));
    // Fixes the starting point for the numbers below. If the window system put the window
    // elsewhere and the mapping failed, the test stops here and not at a confusing menu position.
    QCOMPARE(button->mapToGlobal(QPoint(0, 0)), QPoint(100, 200));

    QObject owner;
    QOrbilist *menu = roundedMenu(&owner);
    int triggered = 0;
    // Connected before setMenu, and slots run in the order they were connected, so this handler
    // must see the menu still closed. QVERIFY in a lambda leaves only the lambda, though the
    // failure is still recorded.
    QObject::connect(button, &QAbstractButton::clicked, button, [&] {
        ++triggered;
        QVERIFY(!menu->isVisible()); // the click handler came first
    });
    button->setMenu(menu);
    QVERIFY(!button->menu()); // no Qt menu for a rounded one
    // Has to exist before the first click, since the places the menu had when it was shown are
    // read from it afterwards.
    const ShownPlaces shown;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(triggered, 1);
    QVERIFY(menu->isVisible());
    // The list starts on the button's last pixel row and not below it. A button 24 high with its
    // top at 200 covers rows 200 to 223, and QRect::bottomLeft() gives 200 + 23 = 223.
    QCOMPARE(listTopLeft(menu), QPoint(100, 223));
    // From the moment it shows, also when it opens again elsewhere: a window system that
    // places a pop-up only when it maps it (Wayland) keeps it where it stood then.
    QCOMPARE(shown.at(menu).widget, static_cast<QWidget *>(menu)->geometry());
    menu->close();
    window.move(window.pos() + QPoint(150, 120));
    QTest::mouseClick(button, Qt::LeftButton);
    // Computed from the button's present position, because a window system need not move the
    // window by exactly the requested offset. The next check makes sure that it moved at all.
    QCOMPARE(listTopLeft(menu), button->mapToGlobal(button->rect().bottomLeft()));
    QVERIFY(listTopLeft(menu) != QPoint(100, 223));
    const QRect placed = static_cast<QWidget *>(menu)->geometry();
    QCOMPARE(shown.at(menu).widget, placed);
    QCOMPARE(shown.at(menu).window, placed);
    menu->close();
}

void TestGadgetkey::onlyTheLastRoundedMenuOpens()
{
    QObject owner;
    QGadgetkey button;
    button.show();
    QOrbilist *first = roundedMenu(&owner);
    QOrbilist *second = roundedMenu(&owner);
    struct Access : QObject
    {
        using QObject::receivers;
    };
    const auto openers = [&button] { return (button.*(&Access::receivers))(SIGNAL(clicked(bool))); };
    // The button may have connections of its own to clicked, so only the increase counts.
    const int before = openers();
    button.setMenu(first);
    button.setMenu(second);
    // Setting the same menu again must not add a second opener. Three calls to setMenu together
    // leave a single connection, and the click then opens only the second menu.
    button.setMenu(second);
    QCOMPARE(openers(), before + 1);
    button.click();
    QVERIFY(!first->isVisible());
    QVERIFY(second->isVisible());
    second->close();
}

void TestGadgetkey::otherMenusLeaveTheRoundedMenuInPlace()
{
    QObject owner;
    QGadgetkey button;
    button.show();
    QOrbilist *rounded = roundedMenu(&owner);
    button.setMenu(rounded);
    // A null menu does not take the rounded one away: the click that follows still opens it.
    button.setMenu(nullptr);
    button.click();
    QVERIFY(rounded->isVisible());
    rounded->close();

    // A Qt menu goes to Qt and opens on press; the rounded one still opens on clicked.
    QMenu qtMenu;
    button.setMenu(&qtMenu);
    QCOMPARE(button.menu(), &qtMenu);
    // Emitted directly because the button pops up at once on a press, so a real click would open
    // the Qt menu. This way only the rounded menu's connection is exercised.
    Q_EMIT button.clicked(false);
    QVERIFY(rounded->isVisible());
    rounded->close();
}

void TestGadgetkey::adoptedMenuLivesWithTheButton()
{
    QObject owner;
    auto *button = new QGadgetkey;
    // The QPointer turns null when the menu is deleted, which is how the end of the test sees that
    // the button took the menu with it.
    QPointer<QOrbilist> adopted = roundedMenu(&owner);
    QWidget host;
    QPointer<QOrbilist> hosted = roundedMenu(&owner);
    // setParent without flags would clear the window flags and turn the menu into an embedded
    // child. Passing its own flags keeps it a pop-up window under the host.
    hosted->setParent(&host, hosted->windowFlags());
    button->setMenu(adopted);
    QCOMPARE(adopted->parent(), button);
    QVERIFY(adopted->isWindow());
    // Replacing the adopted menu does not delete or release it. It stays the button's child and
    // goes only when the button is deleted.
    button->setMenu(hosted);
    QCOMPARE(hosted->parent(), &host); // a parent menu stays its parent's
    delete hosted;
    button->show();
    button->click(); // the menu it opens is gone: nothing happens
    delete button;
    QVERIFY(!adopted);
}

void TestGadgetkey::choiceMayDeleteTheButton_data()
{
    QTest::addColumn<QString>("deleter");
    QTest::addColumn<QString>("way");
    // Two places to delete the button and three ways to choose the entry give six rows.
    for (const char *deleter : {"closed()", "triggered()"}) {
        for (const char *way : {"pointer", "return", "key call"})
            QTest::addRow("%s, %s", deleter, way) << QString::fromLatin1(deleter) << QString::fromLatin1(way);
    }
}

// A host's reaction to an entry chosen from the button's menu may delete the button,
// and the menu it adopted with it.
void TestGadgetkey::choiceMayDeleteTheButton()
{
    QFETCH(QString, deleter);
    QFETCH(QString, way);
    QObject owner;
    QPointer<QGadgetkey> button = new QGadgetkey(QStringLiteral("Menu"));
    QPointer<QOrbilist> menu = roundedMenu(&owner);
    // With varnel's namespace in use, the leading colons select Qt's own QAction. The menu's entry
    // is the one action the owner has, so the search finds it.
    auto *entry = owner.findChild<::QAction *>();
    button->setMenu(menu);
    QStringList order;
    // The owner is the context of these connections, so deleting the button does not cut them. The
    // two recording handlers are connected before the deleting one, so a signal is noted before
    // its deletion takes effect.
    QObject::connect(menu, &QOrbilist::closed, &owner, [&] { order << QStringLiteral("closed"); });
    QObject::connect(entry, &::QAction::triggered, &owner, [&] { order << QStringLiteral("triggered"); });
    if (deleter == u"closed()")
        QObject::connect(menu, &QOrbilist::closed, &owner, [&] { delete button; });
    else
        QObject::connect(entry, &::QAction::triggered, &owner, [&] { delete button; });

    button->show();
    QVERIFY(QTest::qWaitForWindowExposed(button, testlimits::waitMs));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(menu->isVisible());
    chooseFirstRow(menu, way);
    // Reading the QPointers is the only use of the button and the menu that is still valid once
    // the choice has been made.
    QVERIFY(!button);
    QVERIFY(!menu);
    // Both signals arrive in this order in all six cases. When closed() deletes the button and the
    // menu, triggered must still follow, so the code that emits it cannot depend on the menu being
    // alive.
    QCOMPARE(order, (QStringList {QStringLiteral("closed"), QStringLiteral("triggered")}));
}

// Creates the QApplication and runs the slots. The moc output is included after it because a class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestGadgetkey)
#include "tst_gadgetkey.moc"
