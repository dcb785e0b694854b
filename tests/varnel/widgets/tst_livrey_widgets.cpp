// The application style sheet applied to live widgets: the colours it hands over
// through Qt properties arrive, the rules paint what they say, and no rule names a
// property that its widget lacks.

#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/arborglance.h"
#include "varnel/widgets/arborpane.h"
#include "varnel/widgets/bubblepane.h"
#include "varnel/widgets/clipcaption.h"
#include "varnel/widgets/completermenu.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/fenceline.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/infobadge.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/livrey.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/pressknob.h"
#include "varnel/widgets/rollglance.h"
#include "varnel/widgets/rollpane.h"
#include "varnel/widgets/scrivane/octavane.h"
#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrollbar.h"
#include "varnel/widgets/scrollbarparts.h"
#include "varnel/widgets/spacer.h"
#include "varnel/widgets/statetooltip.h"
#include "varnel/widgets/tintselect.h"
#include "varnel/widgets/toolbar.h"
#include "varnel/widgets/tooltip.h"
#include "varnel/widgets/trailtag.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using namespace varnel;
using namespace Qt::StringLiterals;

// Makes the widget a row looks at, inside `host`, which owns it.
using WidgetFactory = std::function<QWidget *(QWidget *host)>;
// Lets a factory serve as a column type: addColumn() and QFETCH identify the type of a table cell
// by its metatype. The macro has to stand at global scope, hence its place before the namespace.
Q_DECLARE_METATYPE(WidgetFactory)

namespace {

// Only the exact name "dark" selects the dark palette; any other string, a misspelt one included,
// yields the light one without a warning.
Palette palette(const QString &name)
{
    return name == u"dark" ? Palette::dark() : Palette::light();
}

// Applies the sheet of that palette, built from the metrics of `font`, to the
// application, unless the application holds that sheet already.
void applySheet(const QString &paletteName, const QFont &font = QApplication::font())
{
    // The sheet depends on both the palette and the font height, so two calls with the same
    // palette name but different fonts give different sheets.
    const QString sheet = QLivrey(QFontMetrics(font), palette(paletteName)).toString();
    // Setting an application sheet restyles the widgets that exist, so an unchanged sheet is left
    // in place.
    if (qApp->styleSheet() != sheet)
        qApp->setStyleSheet(sheet);
}

// A rounded menu owned by the host, still a pop-up window of its own.
QOrbilist *menu(QWidget *host, bool withRows = false)
{
    auto *orbilist = new QOrbilist;
    // The flags are handed back in because setParent() with a parent alone resets them, which
    // would turn the menu into an ordinary child embedded in the host.
    orbilist->setParent(host, orbilist->windowFlags());
    if (withRows) {
        auto *sub = new QOrbilist(u"More"_s);
        sub->setParent(host, sub->windowFlags());
        // The qualified name is needed: with the varnel namespace opened, a plain QAction could
        // mean either Qt's class or the library's.
        auto *action = new varnel::QAction(u"Copy"_s, host);
        action->setShortcut(QKeySequence(u"Ctrl+C"_s));
        // The section names come first, since the action and the submenu below are filed under
        // them. Two sections give the menu a boundary to draw a separator at.
        orbilist->addSections({u"edit"_s, u"more"_s});
        orbilist->addAction(action, u"edit"_s);
        orbilist->addMenu(sub, u"more"_s);
    }
    return orbilist;
}

// The list inside an empty rounded menu. Its window() is the menu and not the host, a difference
// that showWidget() has to handle.
QWidget *menuList(QWidget *host)
{
    return menu(host)->findChild<MenuActionListWidget *>();
}

// A factory for a class whose constructor can be called with the parent alone. In the test
// functions, the fetched column of the same name hides this template.
template<typename T> WidgetFactory make()
{
    return [](QWidget *host) { return new T(host); };
}

// The constructor used here takes only the text, so the parent follows separately. A null host is
// allowed: buildEverything() passes one on and lets a layout adopt the edit.
QFieldrix *lineEdit(QWidget *host)
{
    auto *edit = new QFieldrix(u"text"_s);
    edit->setParent(host);
    return edit;
}

// A line edit with a checkable trailing action and its clear button.
QFieldrix *lineEditWithButtons(QWidget *host)
{
    QFieldrix *edit = lineEdit(host);
    // This is Qt's action, not the library's, and the edit owns it.
    auto *action = new ::QAction(QTheme::instance()->icon(u"history"_s), u"History"_s, edit);
    // The action must be checkable for the "checked line-edit button" row, which calls
    // setChecked() on it; an action that is not checkable ignores that call.
    action->setCheckable(true);
    edit->addAction(action);
    edit->setClearButtonEnabled(true);
    return edit;
}

// The button that stands for the history action. The loop passes over the clear button, because
// both kinds can turn up in the search and their order is not something to rely on.
QWidget *lineEditButton(QWidget *host)
{
    for (LineEditButton *button : lineEditWithButtons(host)->findChildren<LineEditButton *>()) {
        if (!qobject_cast<ClearButton *>(button))
            return button;
    }
    return nullptr;
}

// The counterpart of lineEditButton(): the same edit with both buttons, but here the clear button
// is the one picked.
QWidget *clearButton(QWidget *host)
{
    return lineEditWithButtons(host)->findChild<ClearButton *>();
}

// A breadcrumb of two parts, "home" and "src". The parent is set after construction, and a null
// host leaves the label for a layout to adopt.
QWidget *trail(QWidget *host)
{
    auto *label = new QTrailtag({u"home"_s, u"src"_s}, {1, 2});
    label->setParent(host);
    return label;
}

// The library's tool tip with a shortcut, laid out but not shown.
varnel::QToolTip *toolTip(QWidget *host)
{
    auto *tip = new varnel::QToolTip(host);
    tip->setText(u"Copy the selection"_s);
    tip->setShortcut(QKeySequence(u"Ctrl+C"_s));
    tip->adjustSize();
    return tip;
}

// Two pages and a corner button, so that the tab bar, the page stack and the corner all exist. The
// pages and the corner widget are made without parents and pass to the tab widget.
QFolimark *tabWidget(QWidget *host)
{
    auto *tabs = new QFolimark(host);
    tabs->addTab(new QLabel(u"First page"_s), u"First"_s);
    tabs->addTab(new QLabel(u"Second page"_s), u"Second"_s);
    tabs->setCornerWidget(new QGadgetkey(u"+"_s));
    return tabs;
}

// The first tool button of a bar of type `Bar` holding one action, the bar in a
// main window when `inMainWindow`.
template<typename Bar> WidgetFactory toolBarButton(bool inMainWindow)
{
    // The flag is captured by value, because the factory is stored in a table row and runs long
    // after toolBarButton() has returned.
    return [inMainWindow](QWidget *host) -> QWidget * {
        // The bar starts without a parent and gets one in either branch: addToolBar() hands it to
        // the main window, itself a child of the host, and otherwise the host takes it directly.
        // Both ways it goes when the host goes.
        auto *bar = new Bar;
        if (inMainWindow)
            (new QMainWindow(host))->addToolBar(bar);
        else
            bar->setParent(host);
        ::QAction *action = bar->addAction(QTheme::instance()->icon(u"undo"_s), u"Undo"_s);
        // A tool bar creates the button for an action itself, so the button is asked for
        // afterwards.
        return bar->widgetForAction(action);
    };
}

// Every rule of the sheet gets something to match: Qt's widgets in a main window
// with tool bars and a dock, and every widget class of the library.
void buildEverything(QWidget *host)
{
    // The main window belongs to the host, and what is built without a parent below is adopted by
    // a bar, layout, splitter, tab widget or stack. Destroying the host therefore clears the scene
    // before the next palette's turn.
    auto *window = new QMainWindow(host);
    window->menuBar()->addMenu(u"File"_s);
    for (const char *name : {"left-tool-bar", "right-tool-bar", "top-tool-bar"}) {
        auto *bar = new varnel::QToolBar(QString::fromLatin1(name), QString::fromLatin1(name));
        window->addToolBar(bar);
        auto *run = new varnel::QAction(u"Run"_s, bar);
        // Checkable, so that the bar holds a button that can take the checked state.
        run->setCheckable(true);
        bar->addItem(run);
        bar->addItem(new QLabel(u"Label"_s));
    }
    // A bar of Qt's own class next to the library's, since the two are styled differently, as
    // toolBarButtonSizes() shows.
    window->addToolBar(u"Qt's own"_s)->addAction(u"Stop"_s);
    auto *viewBar = new QViewToolBar;
    viewBar->addItem(new varnel::QAction(u"Next"_s, viewBar));
    viewBar->addItem(new QDropchoiceEx);
    window->addToolBar(viewBar);
    auto *dock = new QDockWidget(u"Dock"_s, window);
    dock->setWidget(new QTreeWidget);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);

    // The central widget is filled first and given to the window at the end; its layout takes the
    // widgets over as they are added.
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    auto *splitter = new QSplitter;
    auto *plain = new QPlainTextEdit(u"text"_s);
    new QScrollDelegate(plain);
    splitter->addWidget(plain);
    splitter->addWidget(new QTextEdit);
    layout->addWidget(splitter);
    auto *tabs = new QTabWidget;
    tabs->addTab(new QListWidget, u"List"_s);
    tabs->addTab(new QTableWidget(3, 3), u"Table"_s);
    layout->addWidget(tabs);
    auto *stack = new QStackedWidget;
    stack->addWidget(new QGroupBox(u"Group"_s));
    layout->addWidget(stack);
    auto *combo = new QComboBox;
    combo->addItems({u"one"_s, u"two"_s});
    // The element type is spelled out because the pointers are of different classes, from which a
    // braced list cannot deduce a common type.
    for (QWidget *widget : std::initializer_list<QWidget *> {
             new QPushButton(u"Push"_s), new QToolButton, new QCheckBox(u"Check"_s), new QLineEdit, combo,
             new QSpinBox, new QSlider(Qt::Horizontal), new QProgressBar, new QInfoBadge(u"3"_s),
             new QStateToolTip(u"Title"_s, u"Content"_s), new QScrollBarHandle, new QScrollBarGroove})
        layout->addWidget(widget);

    // The library's own widgets.
    auto *html = new QSplitter;
    // The views share one splitter, which becomes the parent of each, so the whole row needs a
    // single place in the layout.
    for (QWidget *view : std::initializer_list<QWidget *> {new QRollglance, new QRollpane, new QArborglance,
                                                           new QArborpane, new QScrivane, new QOctavane})
        html->addWidget(view);
    layout->addWidget(html);
    // The helper is called without a host, as are two more below, because the layout supplies the
    // parent.
    layout->addWidget(tabWidget(nullptr));
    auto *row = new QHBoxLayout;
    auto *checked = new QGadgetkey(u"Checked"_s, QIcon(), u"A tool button"_s, true, true);
    for (QWidget *widget : std::initializer_list<QWidget *> {
             lineEditWithButtons(nullptr), trail(nullptr), new QClipcaption(u"/a/long/path"_s), new QHLine,
             new QVLine, new QHSpacer, new QVSpacer, checked, new QPressknob(u"Press"_s), new QTintselect,
             new QDropchoiceEx})
        row->addWidget(widget);
    layout->addLayout(row);
    window->setCentralWidget(central);

    // The menus and the tips hang on the host directly, not on the main window. The menu is
    // filled, so its list has rows, a submenu and a section boundary.
    QOrbilist *rounded = menu(host, true);
    rounded->setCheckStateVisible(true);
    auto *completions = new CompleterMenu;
    completions->setParent(host, completions->windowFlags());
    toolTip(host);
    QBubblepane::create<QBubblepane>(host);
}

// The application sheet a name stands for: the library's "light" or "dark" sheet,
// the dark one with its property blocks left out ("dark without properties", as a
// host's own sheet may be), or "none".
QString sheetNamed(const QString &name)
{
    // Setting an empty string as the application sheet removes the sheet.
    if (name == u"none")
        return QString();
    // The first word of the name picks the palette: section() turns "dark without properties" into
    // "dark", and leaves a plain "light" as it is.
    const QString sheet
        = QLivrey(QFontMetrics(QApplication::font()), palette(name.section(u' ', 0, 0))).toString();
    if (!name.endsWith(u"without properties"))
        return sheet;
    // The filter works by lines: a line that mentions a property assignment goes as a whole, with
    // whatever else stands on it, and the other rules stay as they are.
    QStringList lines = sheet.split(u'\n');
    lines.removeIf([](const QString &line) { return line.contains(u"qproperty-"); });
    return lines.join(u'\n');
}

// A popped-up rounded menu with separator rows and an enabled and a disabled
// action with shortcuts; its list.
QWidget *shownMenuList(QWidget *host)
{
    // The filled menu supplies the separators and the enabled Copy action. Paste is added to it
    // for the disabled state, so one list has something to paint for each of the three menu
    // colours.
    QOrbilist *orbilist = menu(host, true);
    auto *paste = new varnel::QAction(u"Paste"_s, host);
    paste->setShortcut(QKeySequence(u"Ctrl+V"_s));
    // Disabled before it is added, so the row is in that state from the start.
    paste->setEnabled(false);
    orbilist->addAction(paste, u"edit"_s);
    // The menu is shown here already, at a fixed place on the screen. Callers get the list inside
    // it, whose window is the menu.
    orbilist->popup(QPoint(100, 100));
    return orbilist->findChild<MenuActionListWidget *>();
}

// Fixes the level at construction, so that a test can grab a badge that actually paints the colour
// of that level.
WidgetFactory badge(QInfoBadge::Level level)
{
    return [level](QWidget *host) { return new QInfoBadge(u"7"_s, level, host); };
}

// A line edit that takes two digits, holding `text`.
WidgetFactory digitsEdit(const QString &text)
{
    // The validator accepts 10 to 99. "12" is therefore valid, while "1" is only the beginning of
    // a valid number and counts as not acceptable, which gives the invalid state without any
    // typing.
    return [text](QWidget *host) {
        auto *edit = new QFieldrix(text, new QIntValidator(10, 99, host));
        edit->setParent(host);
        return edit;
    };
}

// Sets the same shortcut a second time, now with the enabled flag, so the tip shows the text
// colour of one state or the other.
WidgetFactory toolTipWithShortcut(bool enabled)
{
    return [enabled](QWidget *host) {
        varnel::QToolTip *tip = toolTip(host);
        tip->setShortcut(QKeySequence(u"Ctrl+C"_s), enabled);
        return tip;
    };
}

// Shows the host and the window that holds `widget`. A widget inside the host gets
// a size first, and the keyboard focus or not, as asked, in the active host.
bool showWidget(QWidget &host, QWidget *widget, bool focused)
{
    // This is the host for an ordinary child, but the menu for a menu list or the tip for a tool
    // tip. The two cases part below.
    QWidget *window = widget->window();
    // 100 by 30 is the size Qt gives a child that nobody has sized. Only such a widget is resized,
    // so one that a test has already matched to another keeps its size.
    if (window == &host && widget->size() == QSize(100, 30))
        widget->resize(widget->sizeHint().expandedTo(QSize(80, 16)));
    // The host is shown even if the widget sits in a window of its own, because that window
    // belongs to it.
    host.show();
    window->show();
    if (!QTest::qWaitForWindowExposed(&host, testlimits::waitMs)
        || !QTest::qWaitForWindowExposed(window, testlimits::waitMs))
        return false;
    // Focus is arranged only within the host. For a widget in another window the call succeeds
    // just when no focus was asked for, so a row that wants focus there fails instead of passing
    // unnoticed.
    if (window != &host)
        return !focused;
    // A widget has the keyboard focus only in the active window, so activation has to be complete
    // before the focus is set.
    host.activateWindow();
    if (!QTest::qWaitForWindowActive(&host, testlimits::waitMs))
        return false;
    // Without focus wanted, the host takes it explicitly, as activating a window can hand the
    // focus to a child such as a line edit.
    if (focused)
        widget->setFocus();
    else
        host.setFocus();
    // The focus may settle only after events have been processed, so the state is polled. A
    // timeout returns false, which the callers turn into a test failure.
    return QTest::qWaitFor([&] { return widget->hasFocus() == focused; }, testlimits::waitMs);
}

// Collects the style sheet warnings while it lives. A message handler is a plain function without
// an object, so its state is static, and only one trap may exist at a time.
struct WarningTrap
{
    static inline QStringList caught;
    static inline QtMessageHandler previous = nullptr;

    WarningTrap()
    {
        // Clears what an earlier trap has left, since the list outlives the object.
        caught.clear();
        // Installing a handler returns the one before it, which is kept for forwarding and for the
        // destructor.
        previous = qInstallMessageHandler(&WarningTrap::handle);
    }
    // Puts the former handler back even when a failed check leaves the test function early.
    ~WarningTrap() { qInstallMessageHandler(previous); }

    // Sorts messages by their text: an unknown property, a property that cannot be set from a
    // sheet, and a sheet that does not parse are kept and not printed. Everything else goes to the
    // previous handler, so ordinary test output still appears.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(u"does not have a property named"_s)
            || message.contains(u"cannot design property"_s) || message.contains(u"Could not parse"_s))
            caught.append(message);
        else if (previous)
            previous(type, context, message);
    }
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// and "_data" added. The tests share the application sheet, so each sets the one it needs.
class TestLivreyWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows that use this reduced sheet make sense only if it hands over no property at all, so
    // this is checked once before any test runs.
    void initTestCase() { QVERIFY(!sheetNamed(u"dark without properties"_s).contains(u"qproperty-"_s)); }
    // Runs after every data row, not just after every test, and also after a failure.
    // hostColoursAndSheetChanges() depends on it, as its menu has to be made with no sheet set.
    void cleanup() { qApp->setStyleSheet(QString()); }

    // One row for each colour and palette. Where the expected value is a literal and not a palette
    // entry, the sheet has to hand over the same colour in light and dark.
    void coloursReachTheirProperties_data()
    {
        QTest::addColumn<QString>("paletteName");
        QTest::addColumn<WidgetFactory>("make");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("expected");
        for (const QString &name : {u"light"_s, u"dark"_s}) {
            const Palette p = palette(name);
            // Returns the address of the new row, since the row object cannot be copied; the
            // callers dereference it to stream the cells in. The name reads like "dark: badge
            // error".
            auto row = [&name](const char *what) { return &QTest::addRow("%s: %s", qPrintable(name), what); };
            *row("menu list separator")
                << name << WidgetFactory(menuList) << "separatorColor"_ba << p.COLOR_BACKGROUND_6;
            *row("menu list shortcut")
                << name << WidgetFactory(menuList) << "shortcutTextColorEnabled"_ba << p.COLOR_TEXT_2;
            *row("menu list disabled shortcut")
                << name << WidgetFactory(menuList) << "shortcutTextColorDisabled"_ba << p.COLOR_BACKGROUND_5;
            *row("scroll-bar handle")
                << name << make<QScrollBarHandle>() << "handleColor"_ba << p.COLOR_BACKGROUND_4;
            *row("scroll-bar groove")
                << name << make<QScrollBarGroove>() << "grooveColor"_ba << p.COLOR_BACKGROUND_2;
            *row("badge information") << name << make<QInfoBadge>() << "informationColor"_ba << u"#8a8a8a"_s;
            *row("badge success") << name << make<QInfoBadge>() << "successColor"_ba << u"#0f7b0f"_s;
            *row("badge attention") << name << make<QInfoBadge>() << "attentionColor"_ba << p.COLOR_ACCENT_3;
            *row("badge warning") << name << make<QInfoBadge>() << "warningColor"_ba << u"#9d5e00"_s;
            *row("badge error") << name << make<QInfoBadge>() << "errorColor"_ba << u"#c42a1c"_s;
            *row("line edit focused")
                << name << WidgetFactory(lineEdit) << "focusedBorderColor"_ba << p.COLOR_ACCENT_3;
            *row("line edit invalid")
                << name << WidgetFactory(lineEdit) << "invalidBorderColor"_ba << u"#E05C5C"_s;
            *row("line edit invalid and focused")
                << name << WidgetFactory(lineEdit) << "invalidFocusedBorderColor"_ba << u"#FF7070"_s;
            *row("breadcrumb") << name << WidgetFactory(trail) << "textColor"_ba << p.COLOR_TEXT_2;
            *row("tool tip shortcut")
                << name << WidgetFactory(toolTip) << "shortcutTextColorEnabled"_ba << p.COLOR_TEXT_4;
            *row("tool tip disabled shortcut")
                << name << WidgetFactory(toolTip) << "shortcutTextColorDisabled"_ba << p.COLOR_BACKGROUND_5;
        }
    }

    // Reads the property back through the meta-object, so one test body serves unrelated widget
    // classes.
    void coloursReachTheirProperties()
    {
        QFETCH(QString, paletteName);
        QFETCH(WidgetFactory, make);
        QFETCH(QByteArray, property);
        QFETCH(QString, expected);
        applySheet(paletteName);
        QWidget host;
        QWidget *widget = make(&host);
        // The sheet writes its properties when it polishes a widget. That normally happens on
        // showing, and this widget is not shown, so it is forced.
        widget->ensurePolished();
        // Both sides are compared as colours, so the spelling of the hex digits does not matter. A
        // property that does not exist would give an invalid colour and fail.
        QCOMPARE(widget->property(property.constData()).value<QColor>(), QColor::fromString(expected));
    }

    // Each row names one pixel that only the rule in question should decide: inside a fill, on a
    // border or on a line, away from text and icons.
    void rulesPaintTheWidgets_data()
    {
        QTest::addColumn<QString>("paletteName");
        QTest::addColumn<WidgetFactory>("make");
        QTest::addColumn<QPoint>("at"); // negative coordinates count from the right or bottom edge
        QTest::addColumn<QString>("expected");
        // Handle 1 is the one between the two panes; handle 0 belongs to the first pane and stays
        // hidden.
        const WidgetFactory splitterHandle = [](QWidget *host) {
            auto *splitter = new QSplitter(host);
            splitter->addWidget(new QWidget);
            splitter->addWidget(new QWidget);
            splitter->resize(200, 100);
            host->show(); // lays the handles out
            return splitter->handle(1);
        };
        // The checked state is set in code, which needs the button to be checkable first.
        const WidgetFactory checkedToolButton = [](QWidget *host) {
            auto *button = new QToolButton(host);
            button->setCheckable(true);
            button->setChecked(true);
            return button;
        };
        const WidgetFactory stateToolTip
            = [](QWidget *host) { return new QStateToolTip(u"Title"_s, u"Text"_s, host); };
        const WidgetFactory checkedGadgetkey = [](QWidget *host) {
            auto *button = new QGadgetkey(u"On"_s, QIcon(), QString(), true, true);
            button->setParent(host);
            return button;
        };
        // Checks the action and not the button, since the button stands for the action.
        const WidgetFactory checkedLineEditButton = [](QWidget *host) {
            auto *button = qobject_cast<LineEditButton *>(lineEditButton(host));
            button->action()->setChecked(true);
            return button;
        };
        // The frame is tested on the container inside the tip, so that is the widget to grab.
        const WidgetFactory toolTipContainer
            = [](QWidget *host) -> QWidget * { return toolTip(host)->container(); };
        const WidgetFactory pageStack = [](QWidget *host) -> QWidget * {
            return tabWidget(host)->findChild<QStackedWidget *>(u"stack-widget"_s);
        };
        // Given a size of its own, so that the point (30, 15) is its centre. The test leaves this
        // size alone, as it is neither empty nor Qt's default.
        const WidgetFactory placeHolder = [](QWidget *host) {
            auto *holder = tabWidget(host)->findChild<QWidget *>(u"place-holder"_s);
            holder->resize(60, 30);
            return holder;
        };
        const WidgetFactory horizontalLine = [](QWidget *host) { return new QHLine(host, 1, true, 60); };
        const WidgetFactory verticalLine = [](QWidget *host) { return new QVLine(host, 1, true, 60); };
        // A line's own sheet, from the theme, is nearer than the application's.
        const QString lineColour = QTheme::instance()->palette().COLOR_BACKGROUND_4;
        // The line colour was read once before this loop, so the line rows expect the same value
        // under both sheets, while the other palette values change with the name.
        for (const QString &name : {u"light"_s, u"dark"_s}) {
            const Palette p = palette(name);
            auto row = [&name](const char *what) { return &QTest::addRow("%s: %s", qPrintable(name), what); };
            *row("plain-text edit") << name << make<QPlainTextEdit>() << QPoint(20, 20)
                                    << p.COLOR_BACKGROUND_2;
            *row("rich-text edit") << name << make<QTextEdit>() << QPoint(20, 20) << p.COLOR_BACKGROUND_1;
            *row("splitter handle") << name << splitterHandle << QPoint(-2, 50) << p.COLOR_BACKGROUND_4;
            *row("checked tool button") << name << checkedToolButton << QPoint(4, 4) << p.COLOR_BACKGROUND_4;
            *row("state tool tip fill") << name << stateToolTip << QPoint(-3, -12) << p.COLOR_BACKGROUND_3;
            *row("state tool tip frame") << name << stateToolTip << QPoint(20, 0) << p.COLOR_BACKGROUND_6;
            *row("menu list frame") << name << WidgetFactory(menuList) << QPoint(30, -1)
                                    << p.COLOR_BACKGROUND_6;
            *row("checked library tool button")
                << name << checkedGadgetkey << QPoint(4, 4) << p.COLOR_BACKGROUND_4;
            *row("checked line-edit button")
                << name << checkedLineEditButton << QPoint(1, 10) << p.COLOR_ACCENT_2;
            *row("line edit without frame")
                << name << WidgetFactory(lineEdit) << QPoint(60, 0) << p.COLOR_BACKGROUND_2;
            *row("tool tip frame") << name << toolTipContainer << QPoint(0, 12) << p.COLOR_BACKGROUND_6;
            *row("tab page stack top border") << name << pageStack << QPoint(30, 1) << p.COLOR_BACKGROUND_4;
            *row("tab drag place-holder") << name << placeHolder << QPoint(30, 15) << u"#6DBAF9"_s;
            *row("horizontal line") << name << horizontalLine << QPoint(30, 0) << lineColour;
            *row("vertical line") << name << verticalLine << QPoint(0, 30) << lineColour;
        }
    }

    void rulesPaintTheWidgets()
    {
        QFETCH(QString, paletteName);
        QFETCH(WidgetFactory, make);
        QFETCH(QPoint, at);
        QFETCH(QString, expected);
        applySheet(paletteName);
        QWidget host;
        QWidget *widget = make(&host);
        // Widgets that the factory has not sized get at least 120 by 60, so the points in the
        // table lie inside them. An empty size or Qt's default of 100 by 30 marks such a widget.
        if (widget->size().isEmpty() || widget->size() == QSize(100, 30))
            widget->resize(widget->sizeHint().expandedTo(QSize(120, 60)));
        // Grabbing polishes and renders the widget without showing it on the screen.
        const QImage image = widget->grab().toImage();
        // Turns negative coordinates into ones from the far edge: in an image of 120 by 60, (-3,
        // -12) becomes (117, 48), and -1 means the last column or row.
        const QPoint point(at.x() < 0 ? image.width() + at.x() : at.x(),
                           at.y() < 0 ? image.height() + at.y() : at.y());
        // name() gives "#rrggbb" in lower case for both, so alpha and the image's pixel format
        // play no part in the comparison.
        QCOMPARE(image.pixelColor(point).name(), QColor::fromString(expected).name());
    }

    // Checks the height twice: minimum and maximum agree, and the room for text inside it is the
    // font height plus the padding.
    void lineEditHasAFixedHeight()
    {
        applySheet(u"light"_s);
        QWidget host;
        QFieldrix *edit = lineEdit(&host);
        edit->ensurePolished();
        QCOMPARE(edit->minimumHeight(), edit->maximumHeight());
        // The sheet's height is that of the contents, inside the padding.
        QStyleOptionFrame option;
        // initFrom() copies the widget's own rectangle, so the one to measure is set after it. The
        // width of 200 is arbitrary, as only the height is compared.
        option.initFrom(edit);
        option.rect = QRect(0, 0, 200, edit->maximumHeight());
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        QCOMPARE(contents.height(), QFontMetrics(QApplication::font()).height() + Q_PADDING_MEDIUM);
    }

    // Square buttons whose side the sheet takes from the font height, one to one.
    void buttonSidesFollowTheFontHeight_data()
    {
        // The rows cover the two buttons in a line edit and those of three tool bar classes, all
        // outside a main window.
        QTest::addColumn<WidgetFactory>("make");
        QTest::newRow("line-edit button") << WidgetFactory(lineEditButton);
        QTest::newRow("clear button") << WidgetFactory(clearButton);
        QTest::newRow("view tool bar button") << toolBarButton<QViewToolBar>(false);
        QTest::newRow("tool bar button") << toolBarButton<varnel::QToolBar>(false);
        QTest::newRow("Qt's tool bar button") << toolBarButton<::QToolBar>(false);
    }

    void buttonSidesFollowTheFontHeight()
    {
        QFETCH(WidgetFactory, make);
        QFont large = QApplication::font();
        // Taking three times the present height as the pixel size makes the second font clearly
        // larger, so the growth cannot vanish in rounding.
        large.setPixelSize(3 * QFontMetrics(large).height());
        QList<QSize> sizes;
        // Only the metrics given to the sheet change; the application font stays the same.
        // Whatever the button grows by therefore comes from the sheet.
        for (const QFont &font : {QApplication::font(), large}) {
            applySheet(u"light"_s, font);
            QWidget host;
            QWidget *button = make(&host);
            button->ensurePolished();
            // The size is stored by value, since the button is destroyed with its host at the end
            // of each pass. The order matters: entry 0 is the normal font, entry 1 the large one.
            sizes.append(button->sizeHint());
        }
        applySheet(u"light"_s);
        QCOMPARE(sizes[0].width(), sizes[0].height());
        // With font heights of 16 and 56, for example, the growth is 40, and the size hint has to
        // rise by exactly 40 in both directions. A side scaled by any other factor would fail.
        const int growth = QFontMetrics(large).height() - QFontMetrics(QApplication::font()).height();
        QCOMPARE(sizes[1] - sizes[0], QSize(growth, growth));
    }

    // Relative to a view tool bar's buttons: other tool bars add the padding, and a
    // main window's margin reaches the buttons of Qt's tool bars only, since the
    // library's bars bring a margin of their own.
    void toolBarButtonSizes_data()
    {
        QTest::addColumn<WidgetFactory>("make");
        // Pixels by which the button is wider and higher than the reference button of a view tool
        // bar.
        QTest::addColumn<int>("extra");
        QTest::newRow("view tool bar") << toolBarButton<QViewToolBar>(false) << 0;
        QTest::newRow("view tool bar in a main window") << toolBarButton<QViewToolBar>(true) << 0;
        QTest::newRow("tool bar") << toolBarButton<varnel::QToolBar>(false) << Q_PADDING_EXTREME_SMALL;
        QTest::newRow("tool bar in a main window")
            << toolBarButton<varnel::QToolBar>(true) << Q_PADDING_EXTREME_SMALL;
        // A margin of 6 on each side where the library's bars keep their 4.
        QTest::newRow("Qt's tool bar in a main window")
            << toolBarButton<::QToolBar>(true) << Q_PADDING_EXTREME_SMALL + 2 * (6 - 4);
    }

    void toolBarButtonSizes()
    {
        QFETCH(WidgetFactory, make);
        QFETCH(int, extra);
        applySheet(u"light"_s);
        QWidget host;
        // The reference is built under the same sheet and font, so the font height cancels out and
        // only paddings and margins remain in the difference.
        QWidget *reference = toolBarButton<QViewToolBar>(false)(&host);
        QWidget *button = make(&host);
        QCOMPARE(button->sizeHint() - reference->sizeHint(), QSize(extra, extra));
    }

    // Reads the text colour from the badge's palette, where the sheet's polishing puts it, so no
    // glyph has to be found in an image.
    void badgeTextIsWhite()
    {
        applySheet(u"dark"_s);
        QWidget host;
        auto *badge = new QInfoBadge(u"7"_s, QInfoBadge::Level::Error, &host);
        badge->ensurePolished();
        QCOMPARE(badge->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // The images that the sheet names (check marks, radio dots, arrows) are drawn:
    // the widget looks otherwise than under the same sheet with every image missing.
    // Missing, an image leaves its place empty without a word.
    void imagesAreDrawn_data()
    {
        QTest::addColumn<QString>("paletteName");
        QTest::addColumn<WidgetFactory>("make");
        // A builder of factories: the state is bound here, because the factories themselves take
        // only the host.
        const auto checkBox = [](Qt::CheckState state) -> WidgetFactory {
            return [state](QWidget *host) {
                auto *box = new QCheckBox(u"Box"_s, host);
                box->setTristate(state == Qt::PartiallyChecked);
                box->setCheckState(state);
                return box;
            };
        };
        const WidgetFactory radioButton = [](QWidget *host) {
            auto *button = new QRadioButton(u"Radio"_s, host);
            button->setChecked(true);
            return button;
        };
        const WidgetFactory spinBox = [](QWidget *host) {
            auto *box = new QSpinBox(host);
            // 50 lies inside the default range of 0 to 99, so both arrows are enabled. At either
            // end one of them would be drawn disabled.
            box->setValue(50);
            return box;
        };
        const WidgetFactory comboBox = [](QWidget *host) {
            auto *box = new QComboBox(host);
            box->addItems({u"One"_s, u"Two"_s});
            return box;
        };
        // The child gives the parent item a branch indicator to draw. The item is made inside the
        // view, since setExpanded() has an effect only on an item that a view already holds.
        const auto tree = [](bool expanded) -> WidgetFactory {
            return [expanded](QWidget *host) {
                auto *view = new QTreeWidget(host);
                auto *item = new QTreeWidgetItem(view, {u"Parent"_s});
                new QTreeWidgetItem(item, {u"Child"_s});
                item->setExpanded(expanded);
                return view;
            };
        };
        for (const QString &name : {u"light"_s, u"dark"_s}) {
            auto row = [&name](const char *what) { return &QTest::addRow("%s: %s", qPrintable(name), what); };
            *row("check mark") << name << checkBox(Qt::Checked);
            *row("partial-check dash") << name << checkBox(Qt::PartiallyChecked);
            *row("radio dot") << name << radioButton;
            *row("spin box arrows") << name << spinBox;
            *row("combo box arrow") << name << comboBox;
            *row("closed branch") << name << tree(false);
            *row("open branch") << name << tree(true);
        }
    }

    void imagesAreDrawn()
    {
        QFETCH(QString, paletteName);
        QFETCH(WidgetFactory, make);
        // Makes a new widget for each sheet, with the sheet set first, so the two images differ by
        // the sheet alone and nothing carries over from the first grab.
        const auto grabUnder = [&make](const QString &sheet) {
            qApp->setStyleSheet(sheet);
            QWidget host;
            QWidget *widget = make(&host);
            widget->resize(widget->sizeHint().expandedTo(QSize(120, 60)));
            return widget->grab().toImage();
        };
        const QString sheet = QLivrey(QFontMetrics(QApplication::font()), palette(paletteName)).toString();
        QString missing = sheet;
        // Points each quoted url(...) at a resource that does not exist and leaves every other
        // rule as it was, so layout and colours stay equal.
        missing.replace(QRegularExpression(u"url\\(\"[^\"]+\"\\)"_s), u"url(\":/no-such-image.png\")"_s);
        // If the pattern matched nothing, the two sheets would be equal and the image check below
        // would fail for a misleading reason. This makes that cause visible.
        QVERIFY(missing != sheet);
        QVERIFY(grabUnder(sheet) != grabUnder(missing));
    }

    // A sheet applied, then removed or replaced while the widget is shown, leaves the
    // widget as one made under the final sheet: the colours that an earlier sheet
    // handed over through properties do not stay behind.
    void sheetChangesEndAsAFreshWidget_data()
    {
        QTest::addColumn<QStringList>("sheets"); // in turn; the widget is made under the first
        QTest::addColumn<WidgetFactory>("make");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<bool>("focused");
        using Level = QInfoBadge::Level;
        // One colour to test, without the sheets: the loop below pairs each case with each
        // sequence of sheets.
        struct Case
        {
            const char *what;
            WidgetFactory make;
            QByteArray property;
            bool focused;
        };
        // Each case puts its widget into the state that paints the colour, since images are
        // compared as well as properties. "1" with focus, for example, shows the invalid focused
        // border, and "12" with focus the plain focused one.
        const QList<Case> cases = {
            {"menu separator", shownMenuList, "separatorColor", false},
            {"menu shortcut", shownMenuList, "shortcutTextColorEnabled", false},
            {"menu disabled shortcut", shownMenuList, "shortcutTextColorDisabled", false},
            {"scroll-bar handle", make<QScrollBarHandle>(), "handleColor", false},
            {"scroll-bar groove", make<QScrollBarGroove>(), "grooveColor", false},
            {"badge information", badge(Level::Information), "informationColor", false},
            {"badge success", badge(Level::Success), "successColor", false},
            {"badge attention", badge(Level::Attention), "attentionColor", false},
            {"badge warning", badge(Level::Warning), "warningColor", false},
            {"badge error", badge(Level::Error), "errorColor", false},
            {"line edit focused", digitsEdit(u"12"_s), "focusedBorderColor", true},
            {"line edit invalid", digitsEdit(u"1"_s), "invalidBorderColor", false},
            {"line edit invalid and focused", digitsEdit(u"1"_s), "invalidFocusedBorderColor", true},
            {"breadcrumb", trail, "textColor", false},
            {"tool tip shortcut", toolTipWithShortcut(true), "shortcutTextColorEnabled", false},
            {"tool tip disabled shortcut", toolTipWithShortcut(false), "shortcutTextColorDisabled", false},
        };
        // The last name is the final state that a fresh widget is compared with. The sequences
        // cover removal, a widget made before any sheet, a switch in both directions, and a sheet
        // that keeps the rules but hands over no property.
        const QList<QStringList> changes = {
            {u"dark"_s, u"none"_s},  {u"none"_s, u"dark"_s, u"none"_s},         {u"dark"_s, u"light"_s},
            {u"light"_s, u"dark"_s}, {u"dark"_s, u"dark without properties"_s},
        };
        // 5 sequences times 16 cases make 80 rows, with names such as "dark > none: menu
        // separator".
        for (const QStringList &sheets : changes) {
            for (const Case &c : cases) {
                QTest::addRow("%s: %s", qPrintable(sheets.join(u" > "_s)), c.what)
                    << sheets << c.make << c.property << c.focused;
            }
        }
    }

    void sheetChangesEndAsAFreshWidget()
    {
        QFETCH(QStringList, sheets);
        QFETCH(WidgetFactory, make);
        QFETCH(QByteArray, property);
        QFETCH(bool, focused);
        // A caret that blinks would make the two images differ by chance.
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        // The flash time is a setting of the whole application, and a failed check returns early,
        // so a scope guard restores it.
        const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });

        qApp->setStyleSheet(sheetNamed(sheets.first()));
        QWidget host;
        QWidget *widget = make(&host);
        // The widget is shown before the sheets change, so each change reaches a polished, visible
        // widget and not one that is still to be styled.
        QVERIFY(showWidget(host, widget, focused));
        for (const QString &name : sheets.mid(1))
            qApp->setStyleSheet(sheetNamed(name));
        // The colour and the image are taken before the second widget appears, because showing and
        // activating its host takes the focus away from this one.
        const QColor colour = widget->property(property.constData()).value<QColor>();
        const QImage image = widget->grab().toImage();

        QWidget freshHost;
        // Made while the application already holds the final sheet, so no earlier sheet has
        // touched it.
        QWidget *fresh = make(&freshHost);
        // Matched before showing; otherwise showWidget() would pick a size from the hint, and
        // images of different sizes cannot be equal.
        fresh->resize(widget->size());
        QVERIFY(showWidget(freshHost, fresh, focused));
        // Size and property are compared ahead of the image, so a failure says which of them
        // differs before the pixels are looked at.
        QCOMPARE(fresh->size(), widget->size());
        QCOMPARE(colour, fresh->property(property.constData()).value<QColor>());
        QCOMPARE(image, fresh->grab().toImage());
    }

    // A colour the host sets stays through sheet changes that leave it alone; one
    // that a sheet set over it goes back to the default with that sheet, as a sheet
    // goes back on what else it set.
    void hostColoursAndSheetChanges_data()
    {
        // The steps are carried out in order on one shown menu list, made before the first of
        // them.
        QTest::addColumn<QStringList>("steps"); // sheet names and "host", which sets red
        QTest::addColumn<QString>("expected");
        const QString red = u"#ff0000"_s;
        QTest::newRow("set, a sheet that leaves it comes and goes")
            << QStringList {u"host"_s, u"dark without properties"_s, u"none"_s} << red;
        QTest::newRow("set under the sheet, the sheet removed")
            << QStringList {u"dark"_s, u"host"_s, u"none"_s} << red;
        QTest::newRow("set under the sheet, a sheet that leaves it")
            << QStringList {u"dark"_s, u"host"_s, u"dark without properties"_s} << red;
        // The expected text is passed through QColor because the test compares names, and name()
        // yields lower-case "#rrggbb" whatever the palette's spelling.
        QTest::newRow("set under the sheet, another sheet that sets it")
            << QStringList {u"dark"_s, u"host"_s, u"light"_s}
            << QColor::fromString(Palette::light().COLOR_BACKGROUND_6).name();
        // Black is the list's default here. The dark sheet overwrites the host's red, and taking
        // the sheet away leads back to the default and not to the red.
        QTest::newRow("set, a sheet that sets it comes and goes")
            << QStringList {u"host"_s, u"dark"_s, u"none"_s} << u"#000000"_s;
    }

    // Walks the steps with one list. The setter is called directly for "host", so the colour
    // arrives the way a program would set it and not through a sheet.
    void hostColoursAndSheetChanges()
    {
        QFETCH(QStringList, steps);
        QWidget host;
        auto *list = qobject_cast<MenuActionListWidget *>(shownMenuList(&host));
        QVERIFY(showWidget(host, list, false));
        for (const QString &step : steps) {
            if (step == u"host")
                list->setSeparatorColor(Qt::red);
            else
                qApp->setStyleSheet(sheetNamed(step));
        }
        // QTEST compares with the "expected" cell of the current row, so that column needs no
        // QFETCH.
        QTEST(list->getSeparatorColor().name(), "expected");
    }

    void noRuleNamesAPropertyItsWidgetLacks()
    {
        // Lives for the whole function, so warnings from both palettes end up in one list, and the
        // handler is restored however the function ends.
        WarningTrap trap;
        // The trap itself works: a property the badge lacks is reported.
        {
            QWidget host;
            // The sheet goes on the host only and names the class as varnel--QInfoBadge, since a
            // type selector writes the "::" of a namespace as "--".
            host.setStyleSheet(u"varnel--QInfoBadge { qproperty-noSuchColor: red; }"_s);
            (new QInfoBadge(u"1"_s, QInfoBadge::Level::Information, &host))->ensurePolished();
        }
        QCOMPARE(trap.caught.size(), 1);
        // Drops the deliberate warning, so that the final check counts only those from the
        // application sheet.
        trap.caught.clear();

        for (const QString &name : {u"light"_s, u"dark"_s}) {
            applySheet(name);
            QWidget host;
            buildEverything(&host);
            // allWidgets() also reaches the menus and tips, which showing the host does not bring
            // up. Polishing each by force makes the sheet write its properties to them too.
            for (QWidget *widget : QApplication::allWidgets())
                widget->ensurePolished();
            // Showing lays the scene out and paints it, which also covers widgets that come into
            // being only then.
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host, testlimits::waitMs));
        }
        // The message lists each warning on a line of its own, so one run reports all the rules
        // concerned.
        QVERIFY2(trap.caught.isEmpty(), qPrintable(trap.caught.join(u'\n')));
    }
};

// Supplies a main() with a QApplication, which widgets and the application sheet need. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestLivreyWidgets)
#include "tst_livrey_widgets.moc"
