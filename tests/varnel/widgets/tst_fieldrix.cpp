// The line edit's buttons, its completion menu and the edit itself; how the edit
// drives the menu while the user types is in tst_fieldrix_completion.cpp.

#include "restingpointer.h"
#include "testlimits.h"
#include "themeswitch.h"

#include "varnel/errors.h"
#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/gui/theme_p.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/stylehelpers.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace varnel;
using Action = varnel::QAction;

namespace {

// Republishes the edit's inner parts as public members so that the tests can look at its button,
// box and menu directly, and counts its paints. It inherits the constructors, so it is built just
// like the class under test.
class Edit : public QFieldrix
{
public:
    using QFieldrix::_clearButton;
    using QFieldrix::_completerMenu;
    using QFieldrix::_hBox;
    using QFieldrix::QFieldrix;
    using QLineEdit::cursorRect;

    // Raised before the base class paints; coloursDoNotRepaint() compares two readings of it.
    int paints = 0;

    // Where the line edit lays out its text: the style's contents less the text margins.
    QRect textRect() const
    {
        // The result is in the edit's own coordinates, as are the geometries of its child buttons,
        // so the two can be intersected without mapping.
        QStyleOptionFrame option;
        initStyleOption(&option);
        return style()
            ->subElementRect(QStyle::SE_LineEditContents, &option, this)
            .marginsRemoved(textMargins());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QFieldrix::paintEvent(event);
    }
};

// Opens the click handler so that a test can pass it a chosen row, or null, without a real mouse
// click.
class Menu : public CompleterMenu
{
public:
    using CompleterMenu::_itemClicked;
};

// A solid colour makes icons easy to tell apart by their pixels.
QIcon filledIcon(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// QIcon has no comparison of its own, so icons are compared as images of one common size, 16 by
// 16.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

// The theme's glyph of that name in the button's text colour, which the clear button
// draws it in on its panel.
QImage glyphImage(const QString &name, const QWidget *button)
{
    // The palette is read on each call, so an expected image computed before a palette change no
    // longer matches afterwards and has to be computed again.
    return imageOf(detail::themeIconIn(name, button->palette().color(QPalette::ButtonText)));
}

// A window holding the edit and a second field to move the focus to.
struct Window
{
    QWidget widget;
    QLineEdit *other = nullptr;

    // The layout reparents the edit to the window, which deletes it. The edit must therefore come
    // from new, and the caller must not delete it.
    explicit Window(QWidget *edit)
    {
        auto *box = new QVBoxLayout(&widget);
        box->addWidget(edit);
        other = new QLineEdit;
        box->addWidget(other);
        widget.move(40, 40);
        widget.show();
        // Activation is asynchronous on many platforms, so tests that depend on focus wait for the
        // active window before they go on.
        widget.activateWindow();
    }
};

// What a layout holds, left to right: a widget's object name, "stretch" or "clear".
QStringList boxContents(Edit &edit)
{
    QStringList names;
    for (int i = 0; i < edit._hBox->count(); ++i) {
        QLayoutItem *item = edit._hBox->itemAt(i);
        // The clear button has to be tested before the general widget case: its object name is
        // empty, and it would otherwise be listed as an empty string.
        if (item->widget() == edit._clearButton)
            names << QStringLiteral("clear");
        else if (item->widget())
            names << item->widget()->objectName();
        else if (item->spacerItem())
            names << QStringLiteral("stretch");
    }
    return names;
}

// The object name matters: the button made for the action carries the same name, which is how
// boxContents() lists it and how tests find it with findChild().
Action *iconAction(const QString &name, QObject *parent)
{
    auto *action = new Action(filledIcon(Qt::red), name, parent);
    action->setObjectName(name);
    return action;
}

// The strongest of red, green and blue along the last two pixel rows of the middle
// third (an antialiased one-pixel line lies across both); "none" where all is white.
QString lineColourOf(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    int best = 0;
    QString colour = QStringLiteral("none");
    for (int y = image.height() - 2; y < image.height(); ++y) {
        for (int x = image.width() / 3; x < 2 * image.width() / 3; ++x) {
            const QColor c = image.pixelColor(x, y);
            // A channel's strength is its value less the mean of the other two. White gives 255 -
            // 255 = 0 and pure red gives 255 - 0 = 255, while a half-covered red pixel (255, 128,
            // 128) still gives 127.
            const QList<QPair<int, QString>> channels = {
                {c.red() - (c.green() + c.blue()) / 2, QStringLiteral("red")},
                {c.green() - (c.red() + c.blue()) / 2, QStringLiteral("green")},
                {c.blue() - (c.red() + c.green()) / 2, QStringLiteral("blue")},
            };
            for (const auto &[strength, name] : channels) {
                // A new best must lead by more than 40, so faint tints count as no line. From 0,
                // the 127 of a half-covered red pixel passes and names red; a full 255 then passes
                // too, as it exceeds 167.
                if (strength > best + 40) {
                    best = strength;
                    colour = name;
                }
            }
        }
    }
    return colour;
}

// Logs, while listener lives, line's textChanged() as "changed(text)" and its
// textEdited() as "edited(text)".
void logTextSignals(QLineEdit *line, QObject *listener, QStringList &log)
{
    // The handlers write to the list through a reference, so the list must outlive the listener.
    // Callers declare the list first and the listener after it, which destroys them in the right
    // order.
    QObject::connect(line, &QLineEdit::textChanged, listener,
                     [&log](const QString &text) { log << QStringLiteral("changed(%1)").arg(text); });
    QObject::connect(line, &QLineEdit::textEdited, listener,
                     [&log](const QString &text) { log << QStringLiteral("edited(%1)").arg(text); });
}

// Qt's own clear button of line: the tool button of its clear action; null while
// it has none.
QAbstractButton *qtClearButton(QLineEdit *line)
{
    // The clear action is looked up by the object name Qt gives it. The button is then simply a
    // tool button found in the edit, so this suits a plain QLineEdit without further action
    // buttons. The leading :: picks Qt's QAction, since the varnel namespace has a class of the
    // same name.
    return line->findChild<::QAction *>(QStringLiteral("_q_qlineeditclearaction"))
        ? line->findChild<QToolButton *>()
        : nullptr;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function. Several
// tests play the same steps on a plain QLineEdit beside the edit, so that Qt's own behaviour is
// the measure.
class TestFieldrix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newButton();
    void buttonFollowsItsAction_data();
    void buttonFollowsItsAction();
    void checkableButtonAndActionAgree();
    void secondBindingAddsToTheFirst();
    void clearButtonSwapsIconOnHover();
    void themeSwitchWhileShown_data();
    void themeSwitchWhileShown();

    void newMenu();
    void setCompletion_data();
    void setCompletion();
    void completionReadsTheColumn();
    void clickClosesThenReportsTextAndIndex();
    void clickBeyondTheIndexesReportsTextOnly();
    void scrollBarOnlyBeyondTheRowLimit();

    void newEdit();
    void constructorText();
    void textMargins_data();
    void textMargins();
    void textClearOfTheButtons_data();
    void textClearOfTheButtons();
    void boxOrder();
    void actionWithoutIconGetsNoButton();
    void buttonsFollowTheActionList_data();
    void buttonsFollowTheActionList();
    void addActionsRefusesNull();
    void clearButtonVisibility();
    void clearButtonClickClears();
    void clearButtonClickIsAnEditAsOnQLineEdit_data();
    void clearButtonClickIsAnEditAsOnQLineEdit();
    void clearButtonIsInertWhileReadOnlyAsOnQLineEdit_data();
    void clearButtonIsInertWhileReadOnlyAsOnQLineEdit();
    void bottomLine_data();
    void bottomLine();
    void coloursDoNotRepaint();
    void coloursFromTheApplicationStyleSheet();
    void clearButtonProperty();
    void menuGoesWithTheEdit();
};

// A click on a completion row leaves the pointer there: a menu or field shown there
// later would draw hovered once Qt's enter event arrives.
void TestFieldrix::init()
{
    restingpointer::park();
}

void TestFieldrix::cleanup()
{
    // Layout direction, application style sheet and theme belong to the whole process. They are
    // reset here and not at the end of the tests that change them, because a failed check returns
    // early and would skip such a reset, spoiling the rows that follow.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    qApp->setStyleSheet(QString());
    QTheme::instance()->setDark(false);
}

// ---------------------------------------------------------------------------------------------
// Buttons

void TestFieldrix::newButton()
{
    LineEditButton button(filledIcon(Qt::red), QStringLiteral("find"));
    QCOMPARE(imageOf(button.icon()), imageOf(filledIcon(Qt::red)));
    QCOMPARE(button.objectName(), QStringLiteral("find"));
    QVERIFY(button.toolTip().isEmpty());
    QVERIFY(button.isEnabled());
    QVERIFY(!button.isCheckable());
    // A child without a cursor of its own takes its parent's, which in a line edit is the text
    // cursor; hence the button needs an explicit arrow.
    QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!button.action());
    QVERIFY(!button.parent());
    QCOMPARE(styleSheetClassName(button.metaObject()), QStringLiteral("varnel--LineEditButton"));
    QVERIFY(LineEditButton(QIcon()).objectName().isEmpty());
    // A null action is refused with an exception, and the check after it shows that the refused
    // call leaves the button unbound.
    QVERIFY_THROWS_EXCEPTION(TypeError, button.setAction(nullptr));
    QVERIFY(!button.action());
}

// The change column holds steps separated by a comma and a space, because step names such as "no
// icon" contain spaces themselves. The other columns give the button's state after the last step.
void TestFieldrix::buttonFollowsItsAction_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("iconNull");
    QTest::addColumn<QString>("toolTip");
    // "none" matches no step, so this row checks the state that binding alone copies. The tool tip
    // is "Find" because a QAction without its own tool tip falls back to its text.
    QTest::newRow("bound") << "none" << true << false << false << false << "Find";
    QTest::newRow("disabled") << "disable" << false << false << false << false << "Find";
    QTest::newRow("enabled again") << "disable, enable" << true << false << false << false << "Find";
    QTest::newRow("checked elsewhere") << "checkable, check" << true << true << true << false << "Find";
    QTest::newRow("made checkable later") << "checkable" << true << true << false << false << "Find";
    QTest::newRow("unchecked elsewhere")
        << "checkable, check, uncheck" << true << true << false << false << "Find";
    // Qt disables an action that it hides; the button follows, but stays visible.
    QTest::newRow("hidden") << "hide" << false << false << false << false << "Find";
    QTest::newRow("icon removed") << "no icon" << true << false << false << true << "Find";
    QTest::newRow("tool tip") << "tool tip" << true << false << false << false << "Find in files";
}

void TestFieldrix::buttonFollowsItsAction()
{
    QFETCH(QString, change);
    QWidget host;
    // The button starts green and the action is blue, so finding blue on the button later shows
    // that the icon came from the action.
    auto *button = new LineEditButton(filledIcon(Qt::green));
    (new QHBoxLayout(&host))->addWidget(button);
    Action action(filledIcon(Qt::blue), QStringLiteral("Find"));
    button->setAction(&action);
    QCOMPARE(button->action(), &action);
    host.show();

    // The steps run after binding and with the host shown, so each change has to reach the button
    // through the action's signals.
    for (const QString &step : change.split(QStringLiteral(", "))) {
        if (step == QLatin1String("disable"))
            action.setEnabled(false);
        else if (step == QLatin1String("enable"))
            action.setEnabled(true);
        else if (step == QLatin1String("checkable"))
            action.setCheckable(true);
        else if (step == QLatin1String("check"))
            action.setChecked(true);
        else if (step == QLatin1String("uncheck"))
            action.setChecked(false);
        else if (step == QLatin1String("hide"))
            action.setVisible(false);
        else if (step == QLatin1String("no icon"))
            action.setIcon(QIcon());
        else if (step == QLatin1String("tool tip"))
            action.setToolTip(QStringLiteral("Find in files"));
    }

    QTEST(button->isEnabled(), "enabled");
    QTEST(button->isCheckable(), "checkable");
    QTEST(button->isChecked(), "checked");
    QTEST(button->icon().isNull(), "iconNull");
    // The "icon removed" row leaves no icon to compare; its null state is already checked above.
    if (!button->icon().isNull())
        QCOMPARE(imageOf(button->icon()), imageOf(filledIcon(Qt::blue)));
    QTEST(button->toolTip(), "toolTip");
    // The action's text reaches the button as a tool tip but not as a label.
    QVERIFY(button->text().isEmpty());
    QVERIFY(button->isVisible());
}

void TestFieldrix::checkableButtonAndActionAgree()
{
    // A click must move both sides by one step. If button and action each toggled the other in
    // turn, the second toggle would undo the first, or the signals would repeat; the count of one
    // and the equal check states rule both out.
    LineEditButton button {QIcon()};
    Action action(QStringLiteral("Pin"));
    action.setCheckable(true);
    button.setAction(&action);
    QSignalSpy triggered(&action, &::QAction::triggered);
    button.click();
    QCOMPARE(triggered.count(), 1);
    QVERIFY(action.isChecked());
    QVERIFY(button.isChecked());
    button.click();
    QVERIFY(!action.isChecked());
    QVERIFY(!button.isChecked());
}

// A second setAction() replaces what action() returns but leaves the first action connected.
// Clicks therefore trigger both actions and both can change the button, while the copied icon,
// tool tip and check state are those of the second.
void TestFieldrix::secondBindingAddsToTheFirst()
{
    LineEditButton button {QIcon()};
    Action first(filledIcon(Qt::red), QStringLiteral("First"));
    Action second(filledIcon(Qt::blue), QStringLiteral("Second"));
    first.setCheckable(true);
    second.setCheckable(true);
    button.setAction(&first);
    button.setAction(&second);
    QCOMPARE(button.action(), &second);

    QSignalSpy firstTriggered(&first, &::QAction::triggered);
    QSignalSpy secondTriggered(&second, &::QAction::triggered);
    button.click();
    QCOMPARE(firstTriggered.count(), 1);
    QCOMPARE(secondTriggered.count(), 1);

    // Either action's toggled() sets the check state.
    second.setChecked(false);
    QVERIFY(!button.isChecked());
    // toggled() is emitted only on a change, so the first action is switched off before it is
    // switched on; otherwise setting it to checked might emit nothing.
    first.setChecked(false);
    first.setChecked(true);
    QVERIFY(button.isChecked());

    // Either action's changed() copies the state of the one bound last.
    first.setToolTip(QStringLiteral("First tip"));
    QCOMPARE(button.toolTip(), QStringLiteral("Second"));
    QCOMPARE(imageOf(button.icon()), imageOf(filledIcon(Qt::blue)));
    // The button was checked a moment ago through the first action. The first action's new tool
    // tip makes it copy the second action's state, which turns the check off again.
    QVERIFY(!button.isChecked()); // second is unchecked
}

void TestFieldrix::clearButtonSwapsIconOnHover()
{
    ClearButton button(QTheme::instance()->icon(QStringLiteral("closeSmall")));
    QCOMPARE(styleSheetClassName(button.metaObject()), QStringLiteral("varnel--ClearButton"));
    QVERIFY(qobject_cast<LineEditButton *>(&button));
    // Both images are taken with the palette the button has now. They serve as the fixed reference
    // until the palette is changed further down.
    const QImage normal = glyphImage(QStringLiteral("closeSmall"), &button);
    const QImage hovered = glyphImage(QStringLiteral("closeSmallHovered"), &button);
    // If the two glyphs looked alike, the checks for the swap would pass without showing anything.
    QVERIFY(normal != hovered);

    // The events are sent straight to the button, so the test needs neither a visible window nor a
    // real pointer.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(imageOf(button.icon()), hovered);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(imageOf(button.icon()), normal);
    QVERIFY(button.toolTip().isEmpty());
    QVERIFY(!button.action());

    // The glyph takes the button's own text colour, hovered or not: a theme switch
    // leaves it, a palette of other colours changes it at once.
    QTheme::instance()->setDark(true);
    // Equality with the image from before the switch shows that the glyph is drawn from the
    // button's palette and not from the theme's current colours.
    QCOMPARE(imageOf(button.icon()), normal);
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Qt::red);
    button.setPalette(palette);
    // No enter or leave event lies between setting the palette and this check, so the palette
    // change alone has to redraw the icon.
    QCOMPARE(imageOf(button.icon()), glyphImage(QStringLiteral("closeSmall"), &button));
    QVERIFY(imageOf(button.icon()) != normal);
    // Hovering after the palette change must use the new colour too, not a hovered icon kept from
    // before.
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(imageOf(button.icon()), glyphImage(QStringLiteral("closeSmallHovered"), &button));
}

void TestFieldrix::themeSwitchWhileShown_data()
{
    QTest::addColumn<QString>("pointer"); // where the pointer went: "away", "on" or "off" the clear button
    QTest::addColumn<QStringList>("before"); // theme steps before the edit is made
    QTest::addColumn<QStringList>("after"); // and while it is shown
    // Each theme switch is combined with the three pointer histories, because an icon left over
    // from a hover could outlive the switch.
    for (const char *pointer : {"away", "on", "off"}) {
        for (const auto &[name, before, after] : themeSwitches())
            QTest::addRow("pointer %s, %s", pointer, name) << QString::fromLatin1(pointer) << before << after;
    }
}

// A theme switch while the edit shows its clear button ends as an edit made under the
// new theme: the clear button's icon is the new theme's, hovered or not.
void TestFieldrix::themeSwitchWhileShown()
{
    QFETCH(QString, pointer);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    // A caret that blinks would make the two images differ by chance.
    const int flashTime = QApplication::cursorFlashTime();
    // A flash time of 0 stops the blinking. The setting is application-wide, so the guard below
    // puts the old value back even when a failed check leaves the function early.
    QApplication::setCursorFlashTime(0);
    const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });

    // Builds a focused edit with a visible clear button and replays the pointer's history on it.
    // The window goes into the caller's pointer and stays alive there. Qt Test's checks return
    // without a value and cannot be used in a lambda that returns a pointer, so a timeout yields
    // null and the caller checks for that.
    const auto show = [&pointer](std::unique_ptr<Window> &window) -> Edit * {
        auto *edit = new Edit(QStringLiteral("text"));
        edit->setClearButtonEnabled(true);
        edit->addAction(iconAction(QStringLiteral("find"), edit));
        window = std::make_unique<Window>(edit);
        window->widget.resize(240, 80);
        if (!QTest::qWaitForWindowActive(&window->widget, testlimits::waitMs))
            return nullptr;
        // Enabling the clear button does not show it; focus arriving while there is text does,
        // which is what the next wait is for.
        edit->setFocus();
        if (!QTest::qWaitFor([edit] { return edit->_clearButton->isVisible(); }, testlimits::waitMs))
            return nullptr;
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QEvent leave(QEvent::Leave);
        // "on" receives an enter event, "off" an enter and then a leave, and "away" neither. "off"
        // must look like "away" in the end, though it has been through the hovered icon.
        if (pointer != QLatin1String("away"))
            QApplication::sendEvent(edit->_clearButton, &enter);
        if (pointer == QLatin1String("off"))
            QApplication::sendEvent(edit->_clearButton, &leave);
        return edit;
    };

    runThemeSteps(before);
    std::unique_ptr<Window> window;
    Edit *edit = show(window);
    QVERIFY(edit);
    runThemeSteps(after);
    QVERIFY(showsWhatItPaints(&window->widget));
    // Both images are taken before the second window exists. That window takes the activation, and
    // with it the focus, and losing focus hides the clear button of this edit.
    const QImage icon = imageOf(edit->_clearButton->icon());
    const QImage image = edit->grab().toImage();
    QCOMPARE(icon,
             glyphImage(pointer == QLatin1String("on") ? QStringLiteral("closeSmallHovered")
                                                       : QStringLiteral("closeSmall"),
                        edit->_clearButton));

    // Made after the theme steps, this edit knows only the final theme and goes through the same
    // pointer events, so any difference in the images is something the switch left behind.
    std::unique_ptr<Window> freshWindow;
    Edit *fresh = show(freshWindow);
    QVERIFY(fresh);
    // Images of different sizes would differ for a reason that has nothing to do with the theme,
    // so the size is checked first.
    QCOMPARE(fresh->size(), edit->size());
    QCOMPARE(icon, imageOf(fresh->_clearButton->icon()));
    QCOMPARE(image, fresh->grab().toImage());
}

// ---------------------------------------------------------------------------------------------
// Completion menu

void TestFieldrix::newMenu()
{
    CompleterMenu menu;
    QVERIFY(!menu.isVisible());
    QVERIFY(!menu.parent());
    QVERIFY(menu.items().isEmpty());
    QVERIFY(menu.indexes().isEmpty());
    QVERIFY(menu.selectedItem().isNull());
    // Showing the menu must not take activation from the edit's window, or typing would stop as
    // soon as the menu opened.
    QVERIFY(menu.testAttribute(Qt::WA_ShowWithoutActivating));
    // A tool-tip window, not a tool window: Wayland shows a tool window as a window of its
    // own that the compositor places and gives the keyboard, and a tool-tip window as a
    // pop-up of the edit's window that never takes the keyboard, as on X11.
    QCOMPARE(menu.windowFlags(), Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    QCOMPARE(menu._view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(menu._view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(qobject_cast<QOrbilist *>(&menu));
    // A null model is refused, not treated as a completion without rows.
    QVERIFY_THROWS_EXCEPTION(TypeError, menu.setCompletion(nullptr));
}

// The result says whether the rows were rebuilt. It is false in one case only: the menu is visible
// and already shows exactly these texts, an empty list included. A hidden menu returns true even
// for equal texts.
void TestFieldrix::setCompletion_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("result");
    const QStringList fruit = {QStringLiteral("apple"), QStringLiteral("apricot")};
    const QStringList other = {QStringLiteral("apple"), QStringLiteral("banana")};
    QTest::newRow("hidden, same texts") << fruit << false << fruit << true;
    QTest::newRow("hidden, other texts") << fruit << false << other << true;
    QTest::newRow("visible, same texts") << fruit << true << fruit << false;
    QTest::newRow("visible, other texts") << fruit << true << other << true;
    QTest::newRow("visible, fewer texts") << fruit << true << QStringList {QStringLiteral("apple")} << true;
    QTest::newRow("hidden, no rows") << QStringList() << false << QStringList() << true;
    QTest::newRow("visible, no rows after none") << QStringList() << true << QStringList() << false;
    QTest::newRow("visible, no rows after some") << fruit << true << QStringList() << true;
}

void TestFieldrix::setCompletion()
{
    QFETCH(QStringList, before);
    QFETCH(bool, visible);
    QFETCH(QStringList, texts);
    QFETCH(bool, result);
    CompleterMenu menu;
    menu.setItems(before);
    if (visible) {
        menu.show(QPoint(50, 50));
        QVERIFY(menu.isVisible());
    }
    // The selected row acts as a marker: it survives if the rows were left alone and is lost if
    // they were rebuilt.
    if (!before.isEmpty())
        menu._view->item(0)->setSelected(true);

    QStringListModel model(texts);
    QCOMPARE(menu.setCompletion(&model), result);
    QCOMPARE(menu.items(), result ? texts : before);
    QCOMPARE(menu._view->count(), int(menu.items().size()));
    // The indexes are checked for both results. In the row "visible, same texts" the call returns
    // false and keeps the rows, yet the indexes must now point into the new model.
    QCOMPARE(menu.indexes().size(), texts.size());
    for (int row = 0; row < texts.size(); ++row)
        QCOMPARE(menu.indexes().at(row), model.index(row, 0));
    // Kept only when nothing changed; rebuilt rows are unselected.
    QCOMPARE(menu.selectedItem(), result || before.isEmpty() ? QString() : before.first());
    // The rows share one height. With no rows the loop does not run, so item(0) is not read from
    // an empty view.
    for (int row = 0; row < menu._view->count(); ++row)
        QCOMPARE(menu._view->item(row)->sizeHint().height(), menu._view->item(0)->sizeHint().height());
    menu.hide();
}

void TestFieldrix::completionReadsTheColumn()
{
    // Keys in column 0 and values in column 1 differ in text, so a menu that read the wrong column
    // would show it.
    QStandardItemModel model(3, 2);
    for (int row = 0; row < 3; ++row) {
        model.setItem(row, 0, new QStandardItem(QStringLiteral("key %1").arg(row)));
        model.setItem(row, 1, new QStandardItem(QStringLiteral("value %1").arg(row)));
    }
    model.item(1, 0)->appendRow(new QStandardItem(QStringLiteral("child"))); // not a top-level row
    CompleterMenu menu;
    QVERIFY(menu.setCompletion(&model, 1));
    QCOMPARE(menu.items(),
             (QStringList {QStringLiteral("value 0"), QStringLiteral("value 1"), QStringLiteral("value 2")}));
    QCOMPARE(menu.indexes(), (QList<QModelIndex> {model.index(0, 1), model.index(1, 1), model.index(2, 1)}));

    // An index whose model was reset since is invalid, never stale.
    model.clear();
    // The list itself keeps its entries after the reset, so first() may be called; it is the index
    // in it that has become invalid.
    QVERIFY(!menu.indexes().first().isValid());
}

void TestFieldrix::clickClosesThenReportsTextAndIndex()
{
    // The second column is the one completed. The text "entry 2" and the index 2,1 thus confirm
    // both the row and the column, where "word 2" would reveal the wrong column.
    QStandardItemModel model(5, 2);
    for (int row = 0; row < 5; ++row) {
        model.setItem(row, 0, new QStandardItem(QStringLiteral("word %1").arg(row)));
        model.setItem(row, 1, new QStandardItem(QStringLiteral("entry %1").arg(row)));
    }
    Menu menu;
    menu.setCompletion(&model, 1);
    menu.show(QPoint(50, 50));

    // The three handlers append to one list, which records the order across different signals;
    // separate signal spies could not show that.
    QStringList events;
    connect(&menu, &QOrbilist::closed, &menu, [&] { events << QStringLiteral("closed"); });
    connect(&menu, &CompleterMenu::activated, &menu, [&](const QString &text) {
        events << QStringLiteral("activated ") + text;
        // By the time a host hears of the choice, the menu is already closed and its selection
        // cleared, so the host can change or reopen it from the handler.
        QVERIFY(!menu.isVisible());
        QVERIFY(menu._view->selectedItems().isEmpty());
    });
    connect(&menu, &CompleterMenu::indexActivated, &menu, [&](const QModelIndex &index) {
        events << QStringLiteral("index %1,%2").arg(index.row()).arg(index.column());
        QCOMPARE(index.model(), &model);
    });

    // A real click: the row under the pointer is selected, then chosen.
    QListWidgetItem *row = menu._view->item(2);
    // The click goes to the viewport, whose coordinates visualItemRect() uses, and not to the list
    // widget around it.
    const QPoint centre = menu._view->visualItemRect(row).center();
    QTest::mouseMove(menu._view->viewport(), centre);
    QTest::mouseClick(menu._view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(events,
             (QStringList {QStringLiteral("closed"), QStringLiteral("activated entry 2"),
                           QStringLiteral("index 2,1")}));
    QVERIFY(!menu.isVisible());
}

void TestFieldrix::clickBeyondTheIndexesReportsTextOnly()
{
    // setItems() replaces the texts but leaves the indexes of the last completion. The menu ends
    // up with three rows, x, y and z, over two indexes, which is the mismatch under test.
    QStringListModel model({QStringLiteral("a"), QStringLiteral("b")});
    Menu menu;
    menu.setCompletion(&model);
    menu.setItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    QCOMPARE(menu.indexes().size(), 2);
    QSignalSpy activated(&menu, &CompleterMenu::activated);
    QSignalSpy indexActivated(&menu, &CompleterMenu::indexActivated);

    // Row 2 lies beyond the indexes 0 and 1, so the text is reported and no index follows.
    menu._itemClicked(menu._view->item(2));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("z"));
    QCOMPARE(indexActivated.count(), 0);

    // Row 1 has an index, so both signals come. The text is the "y" now shown, while the index is
    // still that of the model's row 1, whose text is "b".
    menu._itemClicked(menu._view->item(1));
    QCOMPARE(activated.at(1).at(0).toString(), QStringLiteral("y"));
    QCOMPARE(indexActivated.count(), 1);
    QCOMPARE(indexActivated.at(0).at(0).value<QModelIndex>(), model.index(1, 0));

    menu._itemClicked(nullptr); // nothing to report
    QCOMPARE(activated.count(), 2);
}

void TestFieldrix::scrollBarOnlyBeyondTheRowLimit()
{
    const QStringList words = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    // With three words, a limit of 3 gives 3 < 3, so no scroll bar is expected; a limit of 2 gives
    // 2 < 3 and the bar has to show.
    for (const qint64 limit : {3, 2}) {
        CompleterMenu menu;
        menu.setMaxVisibleItems(limit);
        menu.setItems(words);
        menu.show(QPoint(50, 50));
        // Lets pending events run, so that the view has settled its layout before the scroll bars
        // are looked at.
        QApplication::processEvents();
        QCOMPARE(menu._view->verticalScrollBar()->isVisible(), limit < words.size());
        QVERIFY(!menu._view->horizontalScrollBar()->isVisible());
        menu.hide();
    }
}

// ---------------------------------------------------------------------------------------------
// The edit

void TestFieldrix::newEdit()
{
    Edit edit;
    // An untouched QLineEdit supplies the expected margins, so the test holds no numbers of its
    // own for Qt's defaults.
    QLineEdit plain;
    QVERIFY(edit.text().isEmpty());
    QVERIFY(!edit.validator());
    QVERIFY(!edit.parent());
    QVERIFY(!edit.isClearButtonEnabled());
    // isHidden() and not isVisible(): the edit is not shown here, so isVisible() would be false
    // for the button in either case and prove nothing.
    QVERIFY(edit._clearButton->isHidden());
    QCOMPARE(edit.property("transparent"), QVariant(true));
    QVERIFY(!edit.testAttribute(Qt::WA_MacShowFocusRect));
    QCOMPARE(edit.getFocusedBorderColor(), QColor(0, 0, 0));
    QCOMPARE(edit.getInvalidBorderColor(), QColor(0, 0, 0));
    QCOMPARE(edit.getInvalidFocusedBorderColor(), QColor(0, 0, 0));
    QCOMPARE(edit.textMargins(), plain.textMargins());
    edit.setLayoutDirection(Qt::RightToLeft); // the margins are still Qt's
    QCOMPARE(edit.textMargins(), plain.textMargins());
    QCOMPARE(edit.layout(), edit._hBox);
    QCOMPARE(edit._hBox->spacing(), Q_SPACING_EXTREME_SMALL);
    QCOMPARE(edit._hBox->contentsMargins(), QMargins(Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM, 0));
    QCOMPARE(edit._hBox->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(edit._clearButton->parent(), &edit);
    QVERIFY(edit._clearButton->objectName().isEmpty());
    QCOMPARE(imageOf(edit._clearButton->icon()), glyphImage(QStringLiteral("closeSmall"), edit._clearButton));
    QVERIFY(!edit.completer());
    // The menu has no parent that would delete it, so its lifetime has to be tied to the edit in
    // another way; menuGoesWithTheEdit() checks that.
    QVERIFY(edit._completerMenu && !edit._completerMenu->parent());
    // The cast reaches QLineEdit's own completer(), which is not virtual. Qt's completion must
    // stay unset as well, or it could act beside the edit's menu.
    QVERIFY(!static_cast<QLineEdit &>(edit).completer());
    QCOMPARE(styleSheetClassName(edit.metaObject()), QStringLiteral("varnel--QFieldrix"));
}

void TestFieldrix::constructorText()
{
    QIntValidator validator(0, 99);
    // The edit does not own the validator. It is declared first so that it is destroyed after the
    // edit.
    Edit edit(QStringLiteral("42"), &validator);
    QCOMPARE(edit.text(), QStringLiteral("42"));
    QCOMPARE(edit.validator(), &validator);
    edit.setClearButtonEnabled(true);
    QVERIFY(edit._clearButton->isHidden()); // until focus-in or a text change
    // Text given to the constructor does not count as a change by the user.
    QVERIFY(!edit.isModified());
}

// The expected margins are counts, not pixels, because button width and spacing depend on the
// style. For three leading buttons, one trailing and the clear button, left is 3 buttons + 2
// spacings and right is 2 buttons + 1 spacing, each plus the box margin.
void TestFieldrix::textMargins_data()
{
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("trailing");
    QTest::addColumn<bool>("clear");
    // Expected side margins as (buttons, spacings) counts, plus the box's margin.
    QTest::addColumn<QPoint>("left");
    QTest::addColumn<QPoint>("right");
    QTest::newRow("nothing, clear off") << 0 << 0 << false << QPoint(0, 0) << QPoint(0, 0);
    // The clear button takes up room as soon as it is enabled, even while hidden, so the text does
    // not shift when it appears.
    QTest::newRow("nothing, clear on") << 0 << 0 << true << QPoint(0, 0) << QPoint(1, 0);
    QTest::newRow("two leading") << 2 << 0 << false << QPoint(2, 1) << QPoint(0, 0);
    QTest::newRow("two trailing, clear off") << 0 << 2 << false << QPoint(0, 0) << QPoint(2, 1);
    QTest::newRow("two trailing, clear on") << 0 << 2 << true << QPoint(0, 0) << QPoint(3, 2);
    QTest::newRow("three leading, one trailing, clear on") << 3 << 1 << true << QPoint(3, 2) << QPoint(2, 1);
}

void TestFieldrix::textMargins()
{
    QFETCH(int, leading);
    QFETCH(int, trailing);
    QFETCH(bool, clear);
    QFETCH(QPoint, left);
    QFETCH(QPoint, right);
    Edit edit;
    // The vertical margins are set before any button is added and must come through unchanged: the
    // buttons govern the sides only.
    edit.setTextMargins(0, 3, 0, 5);
    // Owns the actions. As it is declared after the edit, it is destroyed first, and the actions
    // go while the edit still exists.
    QObject owner;
    for (int i = 0; i < leading; ++i)
        edit.addAction(iconAction(QStringLiteral("lead%1").arg(i), &owner), QLineEdit::LeadingPosition);
    for (int i = 0; i < trailing; ++i)
        edit.addAction(iconAction(QStringLiteral("trail%1").arg(i), &owner));
    edit.setClearButtonEnabled(clear);

    // The width of the clear button stands for that of every button, so the formula below holds
    // only while they share one width.
    const int w = edit._clearButton->sizeHint().width();
    const int s = edit._hBox->spacing();
    // With a width or spacing of 0, wrong counts would still give the right sum.
    QVERIFY(w > 0 && s > 0);
    QCOMPARE(edit.textMargins(),
             QMargins(left.x() * w + left.y() * s + Q_MARGIN_MEDIUM, 3,
                      right.x() * w + right.y() * s + Q_MARGIN_MEDIUM, 5));
}

void TestFieldrix::textClearOfTheButtons_data()
{
    // How the edit comes to its direction: "widget" and "application" set before the
    // buttons are added, "widget later" and "application later" after the text is typed.
    QTest::addColumn<QString>("how");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("trailing");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("text");

    // Script and layout direction vary separately, because the text may run against the direction
    // of the edit: Arabic in a left-to-right edit and Latin in a right-to-left one.
    const QString arabic = QStringLiteral("مرحبا بالعالم ").repeated(4);
    const QString latin = QStringLiteral("hello world ").repeated(4);
    const auto ltr = Qt::LeftToRight;
    const auto rtl = Qt::RightToLeft;
    QTest::newRow("ltr, two leading, arabic") << "widget" << ltr << 2 << 0 << false << arabic;
    QTest::newRow("ltr, two leading, latin") << "widget" << ltr << 2 << 0 << false << latin;
    QTest::newRow("ltr, all kinds, arabic") << "widget" << ltr << 3 << 1 << true << arabic;
    QTest::newRow("rtl, two leading, arabic") << "widget" << rtl << 2 << 0 << false << arabic;
    QTest::newRow("rtl, two leading, latin") << "widget" << rtl << 2 << 0 << false << latin;
    QTest::newRow("rtl, trailing and clear, arabic") << "widget" << rtl << 0 << 2 << true << arabic;
    QTest::newRow("rtl application, two leading, arabic")
        << "application" << rtl << 2 << 0 << false << arabic;
    QTest::newRow("rtl application, all kinds, latin") << "application" << rtl << 3 << 1 << true << latin;
    QTest::newRow("rtl later, all kinds, arabic") << "widget later" << rtl << 3 << 1 << true << arabic;
    QTest::newRow("ltr later, all kinds, arabic") << "widget later" << ltr << 3 << 1 << true << arabic;
    QTest::newRow("rtl application later, two leading, arabic")
        << "application later" << rtl << 2 << 0 << false << arabic;
}

// Wherever the buttons stand, the text and its cursor keep out from under them.
void TestFieldrix::textClearOfTheButtons()
{
    QFETCH(QString, how);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(int, leading);
    QFETCH(int, trailing);
    QFETCH(bool, clear);
    QFETCH(QString, text);

    // The two halves of the name are read separately: "application later" sets both flags,
    // "widget" sets neither.
    const bool later = how.endsWith(QLatin1String("later"));
    const bool application = how.startsWith(QLatin1String("application"));
    // For the "later" rows the edit starts in the opposite direction, so that the switch after
    // typing is a real change with the buttons and text already in place.
    const Qt::LayoutDirection first
        = later ? (direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight) : direction;
    // The application's direction reaches the edit only while it has none of its own, so the
    // application rows do not call the edit's setter.
    const auto setDirection = [&](Edit *edit, Qt::LayoutDirection value) {
        if (application)
            QGuiApplication::setLayoutDirection(value);
        else
            edit->setLayoutDirection(value);
    };

    auto *edit = new Edit;
    setDirection(edit, first);
    QObject owner;
    for (int i = 0; i < leading; ++i)
        edit->addAction(iconAction(QStringLiteral("lead%1").arg(i), &owner), QLineEdit::LeadingPosition);
    for (int i = 0; i < trailing; ++i)
        edit->addAction(iconAction(QStringLiteral("trail%1").arg(i), &owner));
    edit->setClearButtonEnabled(clear);
    Window window(edit);
    window.widget.resize(280, window.widget.sizeHint().height());
    // The clear button shows only in a focused edit, and focus needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window.widget, testlimits::waitMs));
    edit->setFocus();
    // Key by key with their texts, as a keyboard layout of the script sends them.
    for (const QChar c : std::as_const(text))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(edit->text(), text);
    if (later)
        setDirection(edit, direction);
    // A change of direction posts events for the new layout; delivering them now makes the
    // geometries read below current.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(edit->layoutDirection(), direction);

    QList<QRect> buttons;
    // The clear button is a LineEditButton too, so this search finds it along with the action
    // buttons.
    for (const LineEditButton *button : edit->findChildren<LineEditButton *>()) {
        if (button->isVisible())
            buttons << button->geometry();
    }
    // Makes sure that no button is missing from the overlap checks. With three leading, one
    // trailing and the clear button, five are expected.
    QCOMPARE(buttons.size(), leading + trailing + (clear ? 1 : 0));
    // The buttons stand where the direction puts them: leading ones at its start.
    if (leading) {
        const QRect lead = edit->findChild<LineEditButton *>(QStringLiteral("lead0"))->geometry();
        // True on both sides for left to right and false on both for right to left, so one
        // comparison covers the two directions.
        QCOMPARE(lead.center().x() < edit->width() / 2, direction == Qt::LeftToRight);
    }

    const QRect textRect = edit->textRect();
    // An empty rectangle intersects nothing, so without this the overlap check could pass with no
    // room for text at all.
    QVERIFY(textRect.width() > 0);
    for (const QRect &button : std::as_const(buttons))
        QVERIFY2(!textRect.intersects(button),
                 qPrintable(QStringLiteral("text %1,%2 under button %3,%4")
                                .arg(textRect.left())
                                .arg(textRect.right())
                                .arg(button.left())
                                .arg(button.right())));
    // The cursor line, at every place in the typed text, shows beside the buttons.
    for (int i = 0; i <= edit->text().size(); ++i) {
        edit->setCursorPosition(i);
        edit->repaint(); // the line edit scrolls its text while it paints
        // QRect::right() is the last column inside the rectangle, so a cursor at exactly that x
        // would still be on the button.
        const int x = edit->cursorRect().center().x();
        for (const QRect &button : std::as_const(buttons))
            QVERIFY2(x < button.left() || x > button.right(),
                     qPrintable(QStringLiteral("cursor %1 at x %2 on button %3,%4")
                                    .arg(i)
                                    .arg(x)
                                    .arg(button.left())
                                    .arg(button.right())));
    }
}

void TestFieldrix::boxOrder()
{
    // Leading and trailing actions are added in mixed order to show that each side keeps its own
    // order of arrival: C comes after D was added, yet it lands behind B on the leading side.
    Edit edit;
    QObject owner;
    edit.addActions({iconAction(QStringLiteral("A"), &owner), iconAction(QStringLiteral("B"), &owner)},
                    QLineEdit::LeadingPosition);
    edit.addAction(iconAction(QStringLiteral("D"), &owner));
    edit.addAction(iconAction(QStringLiteral("C"), &owner), QLineEdit::LeadingPosition);
    edit.addActions({iconAction(QStringLiteral("E"), &owner)}, QLineEdit::TrailingPosition);
    // 7 is neither of the two named positions; such a value counts as trailing.
    edit.addAction(iconAction(QStringLiteral("F"), &owner), QLineEdit::ActionPosition(7));
    QCOMPARE(boxContents(edit),
             (QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                           QStringLiteral("stretch"), QStringLiteral("clear"), QStringLiteral("D"),
                           QStringLiteral("E"), QStringLiteral("F")}));
    // The actions are listed on the edit itself as well, not just turned into buttons.
    QCOMPARE(edit.actions().size(), 6);

    // The buttons sit where the box puts them: leading ones at the left end.
    edit.resize(300, edit.sizeHint().height());
    edit.show();
    QApplication::processEvents();
    auto *a = edit.findChild<LineEditButton *>(QStringLiteral("A"));
    auto *f = edit.findChild<LineEditButton *>(QStringLiteral("F"));
    QVERIFY(a && f);
    QCOMPARE(a->action()->objectName(), QStringLiteral("A"));
    QCOMPARE(a->geometry().left(), Q_MARGIN_MEDIUM);
    // QRect::right() is left + width - 1, so in an edit 300 wide the last column is 299, and the
    // button ends one box margin before it.
    QCOMPARE(f->geometry().right(), edit.width() - 1 - Q_MARGIN_MEDIUM);

    // Without leading buttons the box holds no stretch. The position is left out here, which means
    // trailing.
    Edit trailingOnly;
    trailingOnly.addActions(
        {iconAction(QStringLiteral("D"), &owner), iconAction(QStringLiteral("E"), &owner)});
    QCOMPARE(boxContents(trailingOnly),
             (QStringList {QStringLiteral("clear"), QStringLiteral("D"), QStringLiteral("E")}));
}

void TestFieldrix::actionWithoutIconGetsNoButton()
{
    // An action without an icon is still an action of the edit, so that its shortcut can work, but
    // it must leave the box and the text margins as they were.
    Edit edit;
    edit.setClearButtonEnabled(false);
    const QMargins margins = edit.textMargins();
    Action plain(QStringLiteral("No icon"));
    edit.addAction(&plain, QLineEdit::LeadingPosition);
    QCOMPARE(edit.actions(), QList<::QAction *> {&plain});
    QCOMPARE(boxContents(edit), QStringList {QStringLiteral("clear")});
    QCOMPARE(edit.textMargins(), margins);
    QVERIFY(edit.findChildren<LineEditButton *>().size() == 1); // the clear button
}

// A call holds steps separated by a comma and a space. The first word of a step is the command and
// the rest are action names, so "remove A B" removes two actions and "remove C, trailing C" is two
// steps for one.
void TestFieldrix::buttonsFollowTheActionList_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("box");
    // The edit starts with A and B leading, C and D trailing.
    QTest::newRow("removeAction, trailing") << "remove C" << QStringList {"A", "B", "stretch", "clear", "D"};
    QTest::newRow("removeAction, leading") << "remove A" << QStringList {"B", "stretch", "clear", "C", "D"};
    // With the last leading button the stretch goes as well, so the box looks as if there had been
    // no leading action.
    QTest::newRow("removeAction, every leading") << "remove A B" << QStringList {"clear", "C", "D"};
    QTest::newRow("removeAction, all") << "remove A B C D" << QStringList {"clear"};
    QTest::newRow("action deleted") << "delete D" << QStringList {"A", "B", "stretch", "clear", "C"};
    QTest::newRow("action deleted from its own click")
        << "click-delete B" << QStringList {"A", "stretch", "clear", "C", "D"};
    QTest::newRow("action removed from its own click")
        << "click-remove C" << QStringList {"A", "B", "stretch", "clear", "D"};
    QTest::newRow("addAction again, same side")
        << "trailing C" << QStringList {"A", "B", "stretch", "clear", "D", "C"};
    QTest::newRow("addAction again, other side")
        << "leading C" << QStringList {"A", "B", "C", "stretch", "clear", "D"};
    QTest::newRow("removeAction, then addAction")
        << "remove C, trailing C" << QStringList {"A", "B", "stretch", "clear", "D", "C"};
}

void TestFieldrix::buttonsFollowTheActionList()
{
    QFETCH(QString, call);
    QFETCH(QStringList, box);
    Edit edit;
    QObject owner;
    // Guarded pointers, because some rows delete an action; its entry then turns null and does not
    // dangle.
    QMap<QString, QPointer<Action>> actions;
    QMap<QString, int> triggered;
    for (const char *name : {"A", "B", "C", "D"}) {
        const QString key = QLatin1String(name);
        actions[key] = iconAction(key, &owner);
        // The key is captured by value since it ends with this pass of the loop, while the counter
        // map lives as long as the test.
        connect(actions[key], &::QAction::triggered, &owner, [&triggered, key] { ++triggered[key]; });
    }
    edit.addActions({actions["A"], actions["B"]}, QLineEdit::LeadingPosition);
    edit.addActions({actions["C"], actions["D"]});

    for (const QString &step : call.split(QStringLiteral(", "))) {
        const QStringList words = step.split(u' ');
        for (const QString &name : words.mid(1)) {
            if (words[0] == QLatin1String("remove")) {
                edit.removeAction(actions[name]);
            } else if (words[0] == QLatin1String("delete")) {
                // Deleted outright, without removeAction() first: the edit has to notice by itself
                // that the action has gone.
                delete actions[name].data();
            } else if (words[0].startsWith(QLatin1String("click-"))) {
                const bool deleting = words[0] == QLatin1String("click-delete");
                // Connected after the edit bound its button, the handler runs inside the click,
                // while the button that started it is still on the call stack. The edit must be
                // able to drop that button without destroying it under the running click.
                connect(actions[name], &::QAction::triggered, &edit, [&edit, &actions, name, deleting] {
                    if (deleting)
                        actions[name]->deleteLater();
                    else
                        edit.removeAction(actions[name]);
                });
                edit.findChild<LineEditButton *>(name)->click();
                // No event loop runs between the steps, so objects given to deleteLater() are
                // deleted here by name of the event type.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                edit.addAction(actions[name],
                               words[0] == QLatin1String("leading") ? QLineEdit::LeadingPosition
                                                                    : QLineEdit::TrailingPosition);
            }
        }
    }
    // Anything still waiting for deletion goes now; otherwise findChildren() could count a button
    // that has already left the box.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(boxContents(edit), box);
    // One button per listed action with an icon, each triggering its own action.
    QStringList listed;
    for (::QAction *action : edit.actions())
        listed << action->objectName();
    // Sorted because only the sets have to agree: actions() lists by time of adding, the box by
    // side.
    listed.sort();
    QStringList shown = box;
    shown.removeAll(QStringLiteral("stretch"));
    shown.removeAll(QStringLiteral("clear"));
    QStringList sortedShown = shown;
    sortedShown.sort();
    QCOMPARE(listed, sortedShown);
    // One more than the names shown, for the clear button.
    QCOMPARE(edit.findChildren<LineEditButton *>().size(), shown.size() + 1);
    // Clicks made by the steps have left counts behind, and the next check is about the clicks
    // below alone.
    triggered.clear();
    for (const QString &name : shown)
        edit.findChild<LineEditButton *>(name)->click();
    // QMap returns its keys in sorted order, so they compare directly with the sorted names. A
    // button tied to a wrong action would leave its own name out.
    QCOMPARE(triggered.keys(), sortedShown);
    // The text margins count the buttons that are left.
    const int leading
        = int(box.indexOf(QStringLiteral("stretch")) < 0 ? 0 : box.indexOf(QStringLiteral("stretch")));
    // Leading names stand before the stretch, so its position is their number. A, B, stretch,
    // clear, D gives 2 leading, 3 shown and 1 trailing.
    const int trailing = int(shown.size()) - leading;
    const int w = edit._clearButton->sizeHint().width();
    const int s = edit._hBox->spacing();
    // For two buttons this is 2 widths + 1 spacing + the margin. qMax() keeps the spacings at 0
    // when a side is empty, where leading - 1 would be -1. The clear button is not enabled here
    // and does not count.
    QCOMPARE(edit.textMargins().left(), leading * w + qMax(leading - 1, 0) * s + Q_MARGIN_MEDIUM);
    QCOMPARE(edit.textMargins().right(), trailing * w + qMax(trailing - 1, 0) * s + Q_MARGIN_MEDIUM);
}

void TestFieldrix::addActionsRefusesNull()
{
    Edit edit;
    QObject owner;
    const QMargins margins = edit.textMargins();
    edit.addActions({});
    QVERIFY(edit.actions().isEmpty());
    QCOMPARE(edit.textMargins(), margins);
    // The valid action stands before the null one on purpose. That actions() is still empty
    // afterwards shows that the list is refused as a whole, with nothing added from it.
    QVERIFY_THROWS_EXCEPTION(TypeError, edit.addActions({iconAction(QStringLiteral("A"), &owner), nullptr}));
    QVERIFY_THROWS_EXCEPTION(TypeError, edit.addAction(nullptr));
    QVERIFY(edit.actions().isEmpty());
    QCOMPARE(boxContents(edit), QStringList {QStringLiteral("clear")});
}

// The button's visibility is worked out when the text changes and when focus comes or goes, not
// when the feature is switched. After a text change it shows if the feature is on, the edit has
// focus and the text is not empty. The steps below go through these conditions one at a time.
void TestFieldrix::clearButtonVisibility()
{
    auto *edit = new Edit(QStringLiteral("start"));
    Window window(edit);
    QVERIFY(QTest::qWaitForWindowActive(&window.widget, testlimits::waitMs));
    // Asks for the button's own hidden flag, which does not depend on whether the window around it
    // is visible.
    auto shown = [edit] { return !edit->_clearButton->isHidden(); };
    window.other->setFocus(); // activation focused the edit first

    edit->setClearButtonEnabled(true);
    QVERIFY(!shown()); // the initial text ran no handler
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    QVERIFY(shown()); // focus-in with text

    window.other->setFocus();
    QVERIFY(!shown()); // focus-out always hides
    edit->setFocus();
    QVERIFY(shown());

    edit->setClearButtonEnabled(false);
    QVERIFY(shown()); // until the next text change
    QTest::keyClick(edit, Qt::Key_X);
    QVERIFY(!shown());

    edit->setClearButtonEnabled(true);
    QVERIFY(!shown()); // until the next keystroke or focus-in
    QTest::keyClick(edit, Qt::Key_Y);
    QVERIFY(shown());

    edit->selectAll();
    // With everything selected, one Backspace empties the field in a single change.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!shown()); // empty
    QTest::keyClick(edit, Qt::Key_A);
    QVERIFY(shown()); // with the first character

    edit->clear();
    QVERIFY(!shown());
    edit->setText(QStringLiteral("set"));
    QVERIFY(shown()); // setText counts as a change
    window.other->setFocus();
    // The text changes while the focus is elsewhere, so being enabled and not empty is not enough.
    edit->setText(QStringLiteral("unfocused"));
    QVERIFY(!shown());
}

void TestFieldrix::clearButtonClickClears()
{
    auto *edit = new Edit;
    Window window(edit);
    QVERIFY(QTest::qWaitForWindowActive(&window.widget, testlimits::waitMs));
    edit->setClearButtonEnabled(true);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QVERIFY(edit->_clearButton->isVisible());
    QSignalSpy edited(edit, &QLineEdit::textEdited);
    QTest::mouseClick(edit->_clearButton, Qt::LeftButton);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(edit->_clearButton->isHidden());
    // The click must not take the focus to the button; the keys sent next go to the edit and bring
    // the button back only if it still has focus.
    QVERIFY(edit->hasFocus());

    // Disabled while shown, it stays clickable until the next change.
    QTest::keyClicks(edit, QStringLiteral("abc"));
    // Switching the feature off leaves the button visible, so the click still has a target.
    // Clearing the text is then the change that hides it.
    edit->setClearButtonEnabled(false);
    QTest::mouseClick(edit->_clearButton, Qt::LeftButton);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(edit->_clearButton->isHidden());
}

// Each row expects the signals of the steps alone, in order. Clearing through the button gives
// "changed()" and then "edited()", undoing it reports "edited(ab)" before "changed(ab)", and
// clear() called by the host is no edit, so it gives "changed()" alone.
void TestFieldrix::clearButtonClickIsAnEditAsOnQLineEdit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // "typed" or "set": the text "ab" typed by the user or set by the host.
    QTest::newRow("typed, clear button")
        << "typed" << QStringList {"click"} << QStringList {"changed()", "edited()"};
    QTest::newRow("set by the host, clear button")
        << "set" << QStringList {"click"} << QStringList {"changed()", "edited()"};
    QTest::newRow("clear button, then undo")
        << "typed" << QStringList {"click", "undo"}
        << QStringList {"changed()", "edited()", "edited(ab)", "changed(ab)"};
    QTest::newRow("clear() by the host") << "typed" << QStringList {"clear"} << QStringList {"changed()"};
}

// A host that follows textEdited() sees the same signals from the edit's clear button
// as from Qt's own.
void TestFieldrix::clearButtonClickIsAnEditAsOnQLineEdit()
{
    QFETCH(QString, start);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    auto *edit = new Edit;
    Window window(edit);
    QVERIFY(QTest::qWaitForWindowActive(&window.widget, testlimits::waitMs));
    edit->setClearButtonEnabled(true);
    QLineEdit *qt = window.other;
    qt->setClearButtonEnabled(true);

    // Plays the same steps on either line edit. The button comes through a function because it is
    // looked up at the moment of the click; a lambda without captures converts to such a pointer.
    const auto play = [&](QLineEdit *line, QAbstractButton *(*clearButton)(QLineEdit *)) {
        QStringList log;
        // Focus comes before the text, as the edit's own clear button shows only in a focused
        // edit.
        line->setFocus();
        if (start == QLatin1String("typed"))
            QTest::keyClicks(line, QStringLiteral("ab"));
        else
            line->setText(QStringLiteral("ab"));
        // Listens only while the steps run.
        QObject listener;
        logTextSignals(line, &listener, log);
        for (const QString &step : steps) {
            if (step == QLatin1String("click")) {
                QAbstractButton *button = clearButton(line);
                // Clicking a button that is missing or hidden would prove nothing, so the log is
                // replaced by a line that no row expects and the comparison fails with a readable
                // reason.
                if (!button || !button->isVisible())
                    return QStringList {QStringLiteral("no clear button to click")};
                QTest::mouseClick(button, Qt::LeftButton);
            } else if (step == QLatin1String("undo")) {
                line->undo();
            } else if (step == QLatin1String("clear")) {
                line->clear();
            }
        }
        return log;
    };
    const QStringList own = play(
        edit, [](QLineEdit *line) -> QAbstractButton * { return static_cast<Edit *>(line)->_clearButton; });
    const QStringList qts = play(qt, qtClearButton);
    // Qt's log is compared with the table first, so a mismatch here points to the table or to Qt,
    // while a mismatch in the next line points to the edit.
    QCOMPARE(qts, expected);
    QCOMPARE(own, qts);
    QCOMPARE(edit->text(), qt->text());
}

void TestFieldrix::clearButtonIsInertWhileReadOnlyAsOnQLineEdit_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // "type" and "set" give the text "ab"; "click" logs the button's state, then
    // clicks it; "ro" and "rw" call setReadOnly(), "prop ro" and "prop rw" set the
    // property.
    QTest::newRow("read-only after the text")
        << QStringList {"type", "ro", "click"} << QStringList {"shown, disabled"};
    // This row logs "changed(ab)" because setText() runs as a step, with the listener attached;
    // typed text is entered before that and leaves no entry. setText() works on a read-only edit,
    // which refuses only the user's changes.
    QTest::newRow("read-only before the text")
        << QStringList {"ro", "set", "click"} << QStringList {"changed(ab)", "shown, disabled"};
    QTest::newRow("writable again") << QStringList {"type", "ro", "click", "rw", "click"}
                                    << QStringList {"shown, disabled", "shown, enabled", "changed()",
                                                    "edited()"};
    QTest::newRow("read-only through the property")
        << QStringList {"type", "prop ro", "click"} << QStringList {"shown, disabled"};
    QTest::newRow("writable again through the property")
        << QStringList {"type", "prop ro", "click", "prop rw", "click"}
        << QStringList {"shown, disabled", "shown, enabled", "changed()", "edited()"};
}

// A read-only edit keeps its text: its clear button shows as Qt's does, but disabled.
void TestFieldrix::clearButtonIsInertWhileReadOnlyAsOnQLineEdit()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    auto *edit = new Edit;
    Window window(edit);
    QVERIFY(QTest::qWaitForWindowActive(&window.widget, testlimits::waitMs));
    edit->setClearButtonEnabled(true);
    QLineEdit *qt = window.other;
    qt->setClearButtonEnabled(true);

    const auto play = [&](QLineEdit *line, QAbstractButton *button) {
        QStringList log;
        line->setFocus();
        // "type" takes effect only as the first step. Typing happens here, before the signals are
        // logged, and the loop below passes over the word without acting.
        if (steps.first() == QLatin1String("type"))
            QTest::keyClicks(line, QStringLiteral("ab"));
        QObject listener;
        logTextSignals(line, &listener, log);
        for (const QString &step : steps) {
            if (step == QLatin1String("set")) {
                line->setText(QStringLiteral("ab"));
            } else if (step == QLatin1String("ro") || step == QLatin1String("rw")) {
                // setReadOnly() is not virtual and the pointer is a QLineEdit's, so Qt's own
                // function runs for both edits. The edit's button has to follow the state without
                // the edit overriding the call.
                line->setReadOnly(step == QLatin1String("ro"));
            } else if (step.startsWith(QLatin1String("prop "))) {
                // Goes through the property system, as a style sheet or a form would, and must
                // have the same effect on the button as the setter.
                line->setProperty("readOnly", step.endsWith(QLatin1String("ro")));
            } else if (step == QLatin1String("click")) {
                if (!button->isVisible()) {
                    log << QStringLiteral("hidden");
                    continue;
                }
                // The state is logged before the click, because a click that clears the text also
                // hides the button.
                log << (button->isEnabled() ? QStringLiteral("shown, enabled")
                                            : QStringLiteral("shown, disabled"));
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        // The final text closes the log, so a click that cleared the text without a signal would
        // still be noticed.
        log << line->text();
        return log;
    };
    const QStringList own = play(edit, edit->_clearButton);
    QAbstractButton *qtButton = qtClearButton(qt);
    QVERIFY(qtButton);
    const QStringList qts = play(qt, qtButton);
    // Rows that end with "edited()" finish with a click that cleared the text; in the others the
    // read-only edit keeps "ab".
    const QString text = expected.endsWith(QStringLiteral("edited()")) ? QString() : QStringLiteral("ab");
    QCOMPARE(qts, expected + QStringList {text});
    QCOMPARE(own, qts);
}

// Focus and validity together choose the line: focus alone, an unacceptable text alone, or both.
// Without a validator any text is acceptable, and with neither condition there is no line.
void TestFieldrix::bottomLine_data()
{
    QTest::addColumn<bool>("validator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("line");
    // focused: red, invalid: green, invalid and focused: blue.
    QTest::newRow("focused, no validator") << false << "x" << true << "red";
    QTest::newRow("unfocused, no validator") << false << "x" << false << "none";
    QTest::newRow("focused, acceptable") << true << "12" << true << "red";
    QTest::newRow("unfocused, acceptable") << true << "12" << false << "none";
    // An empty text is only an intermediate state for a QIntValidator, not an acceptable one, so
    // it stands for unacceptable input.
    QTest::newRow("focused, unacceptable") << true << "" << true << "blue";
    QTest::newRow("unfocused, unacceptable") << true << "" << false << "green";
}

void TestFieldrix::bottomLine()
{
    QFETCH(bool, validator);
    QFETCH(QString, text);
    QFETCH(bool, focused);
    // Declared before the window, so the validator outlives the edit that uses it.
    QIntValidator digits(10, 99);
    auto *edit = new Edit(text, validator ? &digits : nullptr);
    // White text on white without a border leaves the bottom line as the only colour in the image,
    // which is what lineColourOf() relies on. The three pure colours set below match the three
    // names it can return.
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: white; color: white; }"));
    edit->setFocusedBorderColor(Qt::red);
    edit->setInvalidBorderColor(Qt::green);
    edit->setInvalidFocusedBorderColor(Qt::blue);
    Window window(edit);
    QVERIFY(QTest::qWaitForWindowActive(&window.widget, testlimits::waitMs));
    if (focused)
        edit->setFocus();
    else
        window.other->setFocus();
    QCOMPARE(edit->hasFocus(), focused);
    QTEST(lineColourOf(*edit), "line");
}

void TestFieldrix::coloursDoNotRepaint()
{
    auto *edit = new Edit;
    Window window(edit);
    QVERIFY(QTest::qWaitForWindowExposed(&window.widget, testlimits::waitMs));
    // Lets the first paints finish, so that the count taken next is stable.
    QApplication::processEvents();
    const int paints = edit->paints;
    edit->setFocusedBorderColor(Qt::red);
    edit->setInvalidBorderColor(Qt::green);
    edit->setInvalidFocusedBorderColor(Qt::blue);
    // A repaint requested by a setter would be delivered here and raise the count. New colours
    // therefore show with the next paint that comes for another reason.
    QApplication::processEvents();
    QCOMPARE(edit->paints, paints);
    QCOMPARE(edit->getFocusedBorderColor(), QColor(Qt::red));
    QCOMPARE(edit->getInvalidBorderColor(), QColor(Qt::green));
    QCOMPARE(edit->getInvalidFocusedBorderColor(), QColor(Qt::blue));
}

void TestFieldrix::coloursFromTheApplicationStyleSheet()
{
    // Style sheets cannot contain "::", so the namespace separator is written as two hyphens. A
    // qproperty- entry sets the declared property of that name on the widgets it matches.
    qApp->setStyleSheet(QStringLiteral("varnel--QFieldrix { qproperty-focusedBorderColor: #102030;"
                                       " qproperty-invalidBorderColor: #E05C5C;"
                                       " qproperty-invalidFocusedBorderColor: #FF7070; }"));
    QFieldrix edit;
    // Such properties are applied when the widget is polished, which normally happens when it is
    // first shown; this brings it about without a window.
    edit.ensurePolished();
    QCOMPARE(edit.getFocusedBorderColor(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(edit.getInvalidBorderColor(), QColor(0xE0, 0x5C, 0x5C));
    QCOMPARE(edit.getInvalidFocusedBorderColor(), QColor(0xFF, 0x70, 0x70));
    QCOMPARE(edit.property("focusedBorderColor").value<QColor>(), QColor(0x10, 0x20, 0x30));
}

void TestFieldrix::clearButtonProperty()
{
    Edit edit;
    // setProperty() returns false when it merely creates a dynamic property, so true shows that a
    // declared property was written.
    QVERIFY(edit.setProperty("clearButtonEnabled", true));
    QVERIFY(edit.isClearButtonEnabled());
    // The cast reaches QLineEdit's own function. If Qt's clear button were switched on as well,
    // the field would hold two of them.
    QVERIFY(!static_cast<QLineEdit &>(edit).isClearButtonEnabled()); // Qt's own stays off
    QCOMPARE(edit.property("clearButtonEnabled"), QVariant(true));
}

void TestFieldrix::menuGoesWithTheEdit()
{
    auto *edit = new Edit;
    // The guarded pointer watches the menu without owning it and turns null when the menu is
    // destroyed.
    QPointer<CompleterMenu> menu = edit->_completerMenu.data();
    QVERIFY(menu);
    delete edit;
    // No events are processed after the delete, so the menu has to be destroyed together with the
    // edit and not by a deferred deletion.
    QVERIFY(!menu);
}

QTEST_MAIN(TestFieldrix)
#include "tst_fieldrix.moc"
