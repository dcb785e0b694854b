// Every widget of the library, shown beside its Qt twin, through a change of the
// application's font or style made while it shows, and then compared, widget by
// widget and pixel by pixel, with the same widget built after the change. What a
// desktop hands a running application must leave each widget as one built under it.

#include "roomystyle.h"
#include "themeswitch.h"

#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/arborglance.h"
#include "varnel/widgets/arborpane.h"
#include "varnel/widgets/askpane.h"
#include "varnel/widgets/bubblepane.h"
#include "varnel/widgets/clipcaption.h"
#include "varnel/widgets/completermenu.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/fenceline.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/hallframe.h"
#include "varnel/widgets/infobadge.h"
#include "varnel/widgets/modernwindow.h"
#include "varnel/widgets/noticard.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/pressknob.h"
#include "varnel/widgets/rollglance.h"
#include "varnel/widgets/rollpane.h"
#include "varnel/widgets/scrivane/extensions/completerextension.h"
#include "varnel/widgets/scrivane/extensions/completerpopover.h"
#include "varnel/widgets/scrivane/extensions/completionitem.h"
#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"
#include "varnel/widgets/scrivane/extensions/hoverpopover.h"
#include "varnel/widgets/scrivane/octavane.h"
#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrollbar.h"
#include "varnel/widgets/spacer.h"
#include "varnel/widgets/statetooltip.h"
#include "varnel/widgets/tintselect.h"
#include "varnel/widgets/toolbar.h"
#include "varnel/widgets/tooltip.h"
#include "varnel/widgets/trailtag.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

using namespace varnel;
using namespace Qt::StringLiterals;
using Action = varnel::QAction;

namespace {

// What run() does to the application while the specimen shows. Larger goes from 9 to 14 points,
// Smaller from 14 to 8, and Family keeps 9 points but asks for "serif". Style leaves the font as
// it started and installs a RoomyStyle. A new value needs its case in the font choice in run(), in
// change() and in twinMissed().
enum class Change { Larger, Smaller, Family, Style };
// When a specimen's pop-up is opened relative to the change. Before tests a pop-up that is showing
// while the font or style changes; After tests one first opened from a widget that has already
// lived through it. Never is for specimens whose open function is empty.
enum class Opened { Never, Before, After };

} // namespace

// The unnamed namespace is closed around this because the macro specialises a Qt template and has
// to stand at global scope. It lets the test table hold Opened as a column and QFETCH read it
// back.
Q_DECLARE_METATYPE(Opened)

namespace {

// Runs what Qt and the widgets posted: polishing, layouts, deferred deletions; and
// what the window system answers, as a window's new size on X11.
void settle()
{
    // Handling one batch of events can post another: a font change asks for a layout, and the
    // layout resizes children. Hence several rounds. The count is fixed and proves nothing about
    // timers or animations, so code that needs a certain state waits for it with qWaitFor().
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        // Deferred deletions have to be asked for by type here. The plain sendPostedEvents() above
        // may leave them queued, since Qt ties them to the event loop level at which they were
        // posted, and a half-dead pop-up would still be listed among the top-level windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QGuiApplication::sync();
        QCoreApplication::processEvents();
    }
}

template<typename T> QList<T *> withDescendants(QWidget *root)
{
    // findChildren() leaves out the object it is called on, yet the root is often the very widget
    // looked for, as when a QScrivane is the specimen itself. It is therefore tested separately
    // and put first.
    QList<T *> found = root->findChildren<T *>();
    if (auto *self = qobject_cast<T *>(root))
        found.prepend(self);
    return found;
}

// ---- The specimens -------------------------------------------------------------

const QString SOURCE = u"def format_rows(rows):\n"
                       u"    for row in rows:\n"
                       u"        print(row)\n"
                       u"\n"
                       u"fo"_s;

QIcon themeIcon(const QString &name)
{
    return QTheme::instance()->icon(name);
}

// For widgets whose constructor is called here without a host. It returns the pointer with its own
// type, so that the call can wrap the new expression. With a null host, as for a widget shown
// alone, the widget stays without a parent and becomes a window.
template<typename T> T *adopted(T *widget, QWidget *host)
{
    widget->setParent(host);
    return widget;
}

QScrivane *editor(QWidget *host)
{
    auto *editor = new QScrivane(host);
    editor->setPlainText(SOURCE);
    return editor;
}

QWidget *plainTextEdit(QWidget *host)
{
    return new QPlainTextEdit(SOURCE, host);
}

// Puts the caret at the end of the text and focuses the editor.
QScrivane *focusedAtEnd(QWidget *widget)
{
    // The open functions receive a plain QWidget, and the cast is unchecked. It holds because
    // specimens() pairs the functions that call this one with the builder editor(), which makes a
    // QScrivane. Pairing them with another builder would be undefined behaviour.
    auto *editor = static_cast<QScrivane *>(widget);
    editor->setFocus();
    editor->setTextCursor(editor->textCursor(int(editor->toPlainText().size())));
    return editor;
}

bool openFindBar(QWidget *widget)
{
    QScrivane *editor = focusedAtEnd(widget);
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    // Looked up after the key press, since the panel is to be there and visible as a result of it.
    // The keys then go straight to its search field, and the text is read back to prove that they
    // arrived. "row" occurs in SOURCE, so there is something to find.
    auto *bar = editor->extension<FindReplacePanel>();
    if (!bar || !bar->isVisible())
        return false;
    QTest::keyClicks(bar->_searchEdit, u"row"_s);
    return bar->_searchEdit->text() == u"row"_s;
}

bool openCompletion(QWidget *widget)
{
    QScrivane *editor = focusedAtEnd(widget);
    QList<QCodeCompletionItemPtr> items;
    // The four labels begin with "fo", the unfinished word SOURCE ends with and behind which
    // focusedAtEnd() has put the caret. A label with another beginning might not fit what has been
    // typed.
    for (const QString &label : {u"format"_s, u"foobar"_s, u"fold"_s, u"for_each"_s})
        items << QCodeCompletionItemPtr::create(label, std::nullopt);
    editor->setCompletionItems(items);
    QWidget *popover = editor->extension<CompleterExtension>()->_popover;
    // The popover need not be visible as soon as the items are set, so its visibility is polled. A
    // timeout returns false, which run() reports as nothing having opened.
    return QTest::qWaitFor([popover] { return popover->isVisible(); }, testlimits::waitMs);
}

// As the README's host does: filled, sized to its text and shown below the caret.
bool openHover(QWidget *widget)
{
    QScrivane *editor = focusedAtEnd(widget);
    QCodeHoverPopover *popover = editor->hoverPopover();
    popover->setMarkdown(u"**format_rows**(rows)\n\nPrints each row on a line of its own."_s);
    // The size is computed from the text at the moment of opening, so the text must be set first.
    // A popover opened before the change keeps the size of the old font, while one opened later is
    // measured in the new one. That is why this specimen has sizedWhenShown set.
    popover->adjustSize();
    // cursorRect() is in the coordinates of the viewport, not of the editor, so the viewport must
    // do the mapping. Mapping through the editor would be off by its frame and margins.
    popover->move(editor->viewport()->mapToGlobal(editor->cursorRect().bottomLeft()));
    popover->show();
    return QTest::qWaitForWindowExposed(popover, testlimits::waitMs);
}

bool openContextMenu(QWidget *widget)
{
    QScrivane *editor = focusedAtEnd(widget);
    const QPoint pos = editor->cursorRect().center();
    // The event carries the same point twice, in viewport and in screen coordinates. It can live
    // on the stack because sendEvent() delivers it before returning and does not take ownership,
    // unlike postEvent().
    QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, editor->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(editor->viewport(), &event);
    // The pointer is tested before the visibility, because the menu may not exist yet when polling
    // starts.
    return QTest::qWaitFor([editor] { return editor->_contextMenu && editor->_contextMenu->isVisible(); },
                           testlimits::waitMs);
}

QWidget *octavane(QWidget *host)
{
    auto *hex = new QOctavane(host);
    hex->setBytes(std::make_shared<QByteArray>(SOURCE.toUtf8()));
    return hex;
}

QWidget *pariscope(QWidget *host)
{
    auto *viewer = new QPariscope(nullptr, PLAIN_TEXT_FEATURES, nullptr, PLAIN_TEXT_FEATURES, host);
    viewer->setBaseLabel(u"before.py"_s);
    viewer->setTargetLabel(u"after.py"_s);
    viewer->setBasePlainText(SOURCE);
    // QString::replace() changes the string it is called on, so the constant is copied first. The
    // target then differs from the base in one line, where print(row) has become print(row,
    // end=''), and the viewer has a difference to show beside equal lines.
    QString target = SOURCE;
    viewer->setTargetPlainText(target.replace(u"print(row)"_s, u"print(row, end='')"_s));
    viewer->refresh();
    return viewer;
}

// A tool bar with a combo box over a text edit: what the diff viewer is made of.
QWidget *pariscopeTwin(QWidget *host)
{
    auto *viewer = new QWidget(host);
    // The layout places the bar and the text edit and makes them children of viewer, which is why
    // both are created without a parent.
    auto *layout = new QVBoxLayout(viewer);
    auto *bar = new ::QToolBar;
    bar->addAction(themeIcon(u"up"_s), u"Previous"_s);
    auto *combo = new QComboBox;
    combo->addItems({u"Lines"_s, u"Characters"_s});
    bar->addWidget(combo);
    layout->addWidget(bar);
    layout->addWidget(new QPlainTextEdit(SOURCE));
    return viewer;
}

// The rounded menu as a host shows it: from a tool button, a sub-menu opened in it.
QWidget *menuButton(QWidget *host)
{
    auto *button = adopted(new QGadgetkey(u"Menu"_s), host);
    auto *menu = new QOrbilist(QString(), {}, {}, u"file-menu"_s);
    auto *recent = new QOrbilist(u"Recent Files"_s, {}, {}, u"recent-menu"_s);
    // The one-argument setParent() clears the window flags and would turn the menu into an
    // ordinary child drawn inside the button. Passing its own flags back keeps it a pop-up window,
    // while the button becomes its owner and openMenu() can find it there by name.
    recent->setParent(button, recent->windowFlags());
    recent->addActions({new Action(u"notes.txt"_s, recent), new Action(u"todo.md"_s, recent)});
    // The sections are added before the actions, which name the section they belong to by these
    // same strings.
    menu->addSections({u"file"_s, u"view"_s});
    auto *open = new Action(themeIcon(u"history"_s), u"Open Recent..."_s, menu);
    open->setShortcut(QKeySequence(u"Ctrl+O"_s));
    auto *find = new Action(u"Find in Files..."_s, menu);
    find->setShortcut(QKeySequence(u"Ctrl+Shift+F"_s));
    menu->addActions({open, find}, u"file"_s);
    auto *wrap = new Action(u"Word Wrap"_s, menu);
    wrap->setCheckable(true);
    wrap->setChecked(true);
    menu->addAction(wrap, u"view"_s);
    menu->addMenu(recent, u"view"_s);
    // The menu was created without a parent. openMenu() expects to find it afterwards among the
    // direct children of the button, under the name "file-menu".
    button->setMenu(menu);
    return button;
}

QWidget *menuButtonTwin(QWidget *host)
{
    auto *button = new QToolButton(host);
    button->setText(u"Menu"_s);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    // The separators stand in for the two sections of the library's menu, so the twin groups the
    // same entries in the same order.
    menu->addSeparator();
    menu->addAction(themeIcon(u"history"_s), u"Open Recent..."_s)->setShortcut(QKeySequence(u"Ctrl+O"_s));
    menu->addAction(u"Find in Files..."_s)->setShortcut(QKeySequence(u"Ctrl+Shift+F"_s));
    menu->addSeparator();
    ::QAction *wrap = menu->addAction(u"Word Wrap"_s);
    wrap->setCheckable(true);
    wrap->setChecked(true);
    QMenu *recent = menu->addMenu(u"Recent Files"_s);
    recent->addAction(u"notes.txt"_s);
    recent->addAction(u"todo.md"_s);
    button->setMenu(menu);
    return button;
}

bool openMenu(QWidget *widget)
{
    auto *button = static_cast<QGadgetkey *>(widget);
    // The two menus are found by object name because they are of the same class. If either name is
    // changed in menuButton() and not here, the specimen fails as not opened.
    auto *menu = button->findChild<QOrbilist *>(u"file-menu"_s, Qt::FindDirectChildrenOnly);
    auto *recent = button->findChild<QOrbilist *>(u"recent-menu"_s, Qt::FindDirectChildrenOnly);
    if (!menu || !recent)
        return false;
    button->click();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, testlimits::waitMs))
        return false;
    auto *list = menu->findChild<MenuActionListWidget *>();
    // The row is searched by its type, not assumed, because the list may hold rows for more than
    // the actions added. menuButton() adds one sub-menu, "Recent Files", so one row is expected to
    // match; with more, the last would be chosen.
    for (int row = 0; row < list->count(); ++row) {
        if (isMenuItemType(list->item(row)->data(MenuItemRole::Type), MenuItemType::SubMenu))
            list->setCurrentRow(row);
    }
    // The sub-menu is opened from the keyboard, on the row just made current, so the position of
    // the mouse pointer plays no part. Both menus stay up and are compared as two pop-ups.
    QTest::keyClick(list, Qt::Key_Right);
    return QTest::qWaitFor([recent] { return recent->isVisible(); }, testlimits::waitMs);
}

QWidget *qtTabs(QWidget *host)
{
    auto *tabs = new QTabWidget(host);
    tabs->addTab(new QLabel(u"First page"_s), themeIcon(u"history"_s), u"notes.txt"_s);
    tabs->addTab(new QLabel(u"Second page"_s), u"todo.md"_s);
    tabs->addTab(new QLabel(u"Third page"_s), u"A longer title"_s);
    tabs->setTabsClosable(true);
    return tabs;
}

QWidget *folimark(QWidget *host)
{
    auto *tabs = new QFolimark(host);
    // The library's tab gets the name of an icon beside an empty QIcon, where qtTabs() hands over
    // a finished icon. One tab with an icon and two without let a shift in either kind show.
    tabs->addTab(new QLabel(u"First page"_s), u"notes.txt"_s, QIcon(), u"history"_s);
    tabs->addTab(new QLabel(u"Second page"_s), u"todo.md"_s);
    tabs->addTab(new QLabel(u"Third page"_s), u"A longer title"_s);
    tabs->setTabsClosable(true);
    tabs->setCornerWidget(new QGadgetkey(u"+"_s));
    return tabs;
}

// Typing "ap", as openCompleterMenu() does, matches apple and apricot but not banana under
// QCompleter's default prefix matching. The list is thus neither empty nor the full one.
const QStringList WORDS = {u"apple"_s, u"apricot"_s, u"banana"_s};

QWidget *fieldrix(QWidget *host)
{
    auto *edit = adopted(new QFieldrix, host);
    edit->setPlaceholderText(u"Search"_s);
    auto *history = new ::QAction(themeIcon(u"history"_s), u"History"_s, edit);
    history->setCheckable(true);
    edit->addAction(history);
    edit->setClearButtonEnabled(true);
    // setCompleter() on a line edit does not take over a completer that has another owner, so the
    // field is made its parent here and the two are destroyed together.
    edit->setCompleter(new QCompleter(WORDS, edit));
    return edit;
}

QWidget *lineEdit(QWidget *host)
{
    auto *edit = new QLineEdit(host);
    edit->setPlaceholderText(u"Search"_s);
    edit->addAction(themeIcon(u"history"_s), QLineEdit::TrailingPosition);
    edit->setClearButtonEnabled(true);
    edit->setCompleter(new QCompleter(WORDS, edit));
    return edit;
}

bool openCompleterMenu(QWidget *widget)
{
    widget->setFocus();
    QTest::keyClicks(widget, u"ap"_s);
    return QTest::qWaitFor(
        [] {
            // The menu is looked for among the application's windows, without relying on who its
            // parent is. A visible CompleterMenu of another field would count too, so the live
            // side must be gone before this is called for the fresh one; run() sees to that.
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.begin(), windows.end(),
                               [](QWidget *w) { return qobject_cast<CompleterMenu *>(w) && w->isVisible(); });
        },
        testlimits::waitMs);
}

const QStringList MODES = {u"Plain text"_s, u"Python"_s, u"Markdown"_s, u"Shell script"_s};

// One builder for the library's combo box and Qt's, so their contents cannot drift apart. Adding
// items to an empty combo box makes the first one current, so both show "Plain text".
template<typename Combo> QWidget *combo(QWidget *host)
{
    auto *combo = new Combo(host);
    combo->addItems(MODES);
    return combo;
}

bool openDropchoice(QWidget *widget)
{
    auto *combo = static_cast<QDropchoiceEx *>(widget);
    combo->showPopup();
    // popupMenu() is asked again at each poll and tested for null, since the menu may be created
    // only on showing.
    return QTest::qWaitFor([combo] { return combo->popupMenu() && combo->popupMenu()->isVisible(); },
                           testlimits::waitMs);
}

QWidget *gadgetkey(QWidget *host)
{
    auto *button = adopted(new QGadgetkey(u"Undo"_s, QIcon(), u"Undo the last edit"_s), host);
    button->setNamedIcon(u"undo"_s);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

QWidget *toolButton(QWidget *host)
{
    auto *button = new QToolButton(host);
    button->setText(u"Undo"_s);
    button->setIcon(themeIcon(u"undo"_s));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

bool openToolTip(QWidget *widget)
{
    QToolTipFilter *filter = static_cast<QGadgetkey *>(widget)->toolTipFilter();
    // The filter is told to show its tool tip directly. Hovering would bring in the position of
    // the pointer and a delay, neither of which has to do with fonts or styles.
    filter->showToolTip();
    return QTest::qWaitFor([filter] { return filter->isToolTipVisible(); }, testlimits::waitMs);
}

// Library tool bars, each with actions and a field of the host's: a line edit on the
// plain bar, the library's combo box on the view bar, as the diff viewer has it.
template<typename Bar, typename Field> QWidget *toolBar(QWidget *host)
{
    auto *bar = adopted(new Bar(u"Edit"_s), host);
    bar->addItem(new Action(themeIcon(u"undo"_s), u"Undo"_s, bar));
    bar->addItem(new Action(themeIcon(u"redo"_s), u"Redo"_s, bar));
    auto *field = new Field;
    // Chosen at compile time because the two kinds of field share no function to fill them: a line
    // edit has no addItems() and a combo box no setText(), so a plain if would not compile for
    // either.
    if constexpr (std::is_base_of_v<QComboBox, Field>)
        field->addItems(MODES);
    else
        field->setText(MODES.first());
    bar->addItem(field);
    return bar;
}

QWidget *qtToolBar(QWidget *host)
{
    auto *bar = new ::QToolBar(u"Edit"_s, host);
    bar->addAction(themeIcon(u"undo"_s), u"Undo"_s);
    bar->addAction(themeIcon(u"redo"_s), u"Redo"_s);
    auto *modes = new QComboBox;
    modes->addItems(MODES);
    bar->addWidget(modes);
    return bar;
}

QWidget *tintselect(QWidget *host)
{
    auto *button = adopted(new QTintselect, host);
    button->setText(u"Colour"_s);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setColor(QColor(0x35, 0x84, 0xe4));
    return button;
}

QWidget *label(QWidget *host)
{
    return new QLabel(u"home > src > widgets"_s, host);
}

QWidget *line(QWidget *host, QFrame::Shape shape)
{
    auto *frame = new QFrame(host);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// Rows of rich text with icons, nested where the view is a tree.
QStandardItemModel *rows(QObject *parent, bool nested)
{
    // A view does not take ownership of a model set on it, so callers pass the view as parent and
    // the model goes when the view does.
    auto *model = new QStandardItemModel(parent);
    for (const QString &name : {u"src"_s, u"tests"_s, u"docs"_s}) {
        auto *item = new QStandardItem(themeIcon(u"history"_s), u"<b>%1</b> folder"_s.arg(name));
        // Three folders with two children each give a tree nine rows. Only the first child has an
        // icon, so rows with and without one are both measured. A list view shows just the top
        // level, and gets three rows with no children.
        if (nested) {
            item->appendRow(new QStandardItem(themeIcon(u"copy"_s), name + u"/main.cpp"_s));
            item->appendRow(new QStandardItem(name + u"/notes.md"_s));
        }
        model->appendRow(item);
    }
    return model;
}

template<typename View> QWidget *modelView(QWidget *host)
{
    auto *view = new View(host);
    view->setModel(rows(view, std::is_base_of_v<QTreeView, View>));
    // expandAll() exists on tree views alone, hence the compile-time test. It comes after
    // setModel() because it acts on the rows of the present model; collapsed branches would leave
    // the nested rows unshown and uncompared.
    if constexpr (std::is_base_of_v<QTreeView, View>)
        view->expandAll();
    return view;
}

template<typename List> QWidget *listWidget(QWidget *host)
{
    auto *list = new List(host);
    // An item given a list in its constructor appends itself and belongs to that list, so the
    // pointer need not be kept.
    for (const QString &name : {u"<b>src</b> folder"_s, u"tests"_s, u"docs"_s})
        new QListWidgetItem(themeIcon(u"history"_s), name, list);
    return list;
}

template<typename Tree> QWidget *treeWidget(QWidget *host)
{
    auto *tree = new Tree(host);
    tree->setColumnCount(1);
    for (const QString &name : {u"src"_s, u"tests"_s}) {
        // As with list items, a tree item adds itself to the tree or item passed to it. Two
        // folders with one child each make four rows once expanded.
        auto *item = new QTreeWidgetItem(tree, {u"<b>%1</b> folder"_s.arg(name)});
        item->setIcon(0, themeIcon(u"history"_s));
        new QTreeWidgetItem(item, {name + u"/main.cpp"_s});
    }
    tree->expandAll();
    return tree;
}

// The object name tells one list from the other: hallframe() makes two of the same class, and
// walk() puts the name into a widget's path.
QWidget *files(const QString &name)
{
    auto *list = new QRollpane;
    list->setObjectName(name);
    list->addItems({u"main.cpp"_s, u"notes.md"_s});
    return list;
}

// The host is ignored, as in the other window builders: the result has no parent, so isWindow()
// holds for it. buildSide() then shows it by itself and Side deletes it. Its entry in specimens()
// must have window set, or rows calling it "alone" would repeat the others.
QWidget *hallframe(QWidget *)
{
    auto *window = new QHallframe;
    window->setWindowTitle(u"Project"_s);
    window->setCentralWidget(new QLabel(u"Central area"_s));
    QWidget *first = files(u"files"_s);
    window->addDockWidget(QHallframe::Area::Left, first, QIcon(), nullptr, u"history"_s);
    window->addDockWidget(QHallframe::Area::Left, files(u"outline"_s), QIcon(), nullptr, u"copy"_s);
    // One of the two docked lists is shown explicitly, so the comparison covers an open dock panel
    // as well as the buttons.
    window->showDockWidget(first);
    window->toolBar()->addItem(new Action(themeIcon(u"undo"_s), u"Undo"_s, window));
    return window;
}

QWidget *modernMainWindow(QWidget *)
{
    auto *window = new QModernMainWindow;
    window->setWindowTitle(u"Notes"_s);
    window->setCentralWidget(new QLabel(u"Central area"_s));
    auto *bar = new varnel::QToolBar(u"Edit"_s);
    bar->addItem(new Action(themeIcon(u"undo"_s), u"Undo"_s, bar));
    window->addToolBar(bar);
    return window;
}

QWidget *mainWindow(QWidget *)
{
    auto *window = new QMainWindow;
    window->setWindowTitle(u"Notes"_s);
    window->setCentralWidget(new QLabel(u"Central area"_s));
    window->addToolBar(u"Edit"_s)->addAction(themeIcon(u"undo"_s), u"Undo"_s);
    auto *dock = new QDockWidget(u"Files"_s);
    auto *list = new QListWidget;
    list->addItems({u"main.cpp"_s, u"notes.md"_s});
    dock->setWidget(list);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    return window;
}

const QString QUESTION = u"The document has unsaved changes. Save them before closing?"_s;

QWidget *noticard(QWidget *)
{
    // Filled but not executed. buildSide() shows the dialog with show(), which returns at once;
    // exec() would run its own event loop and the test could not go on to change the font.
    auto *box = new Noticard;
    box->setWindowTitle(u"Save"_s);
    box->messageLabel->setText(QUESTION);
    box->buttonBox->setStandardButtons(QDialogButtonBox::Save | QDialogButtonBox::Discard
                                       | QDialogButtonBox::Cancel);
    box->icon = themeIcon(u"questionDialog"_s);
    return box;
}

QWidget *messageBox(QWidget *)
{
    return new QMessageBox(QMessageBox::Question, u"Save"_s, QUESTION,
                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
}

QWidget *askpane(QWidget *)
{
    auto *pane = new BaseAskpane(u"Rename"_s);
    pane->edit->setText(u"notes.txt"_s);
    return pane;
}

QWidget *inputDialog(QWidget *)
{
    auto *dialog = new QInputDialog;
    dialog->setWindowTitle(u"Rename"_s);
    dialog->setTextValue(u"notes.txt"_s);
    return dialog;
}

// A class of its own so that openBubble() can find the pane by type among the button's children.
// Q_OBJECT is needed for that, and it also gives the pane its own name in the reported paths.
class DetailsPane : public QBubblepane
{
    Q_OBJECT

public:
    explicit DetailsPane(QWidget *parent)
        : QBubblepane(parent)
    { }

protected:
    void setupContent() override
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(u"3 files changed"_s, this));
        layout->addWidget(new QPressknob(u"Show Changes"_s));
    }
};

// A button whose click opens a bubble pane under it, as a host does.
QWidget *bubbleButton(QWidget *host)
{
    auto *button = adopted(new QPressknob(u"Details"_s), host);
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        // A new pane is made at each click, with the button passed to create(). The point (0,
        // height) of the button is the first one below its left edge, so the pane hangs directly
        // under it.
        auto *pane = QBubblepane::create<DetailsPane>(button);
        pane->move(button->mapToGlobal(QPoint(0, button->height())));
        pane->show();
    });
    return button;
}

bool openBubble(QWidget *widget)
{
    static_cast<QPushButton *>(widget)->click();
    return QTest::qWaitFor(
        [widget] {
            // The search is repeated within the poll because no pane exists until the click has
            // been handled, and a list fetched earlier would stay empty.
            const auto panes = widget->findChildren<DetailsPane *>();
            return !panes.isEmpty() && panes.first()->isVisible();
        },
        testlimits::waitMs);
}

// One line of the table: how to make the widget, its twin and its pop-up. run() calls build and
// twin once for the live side and once for the fresh one, so they must give the same content each
// time and keep nothing from the first call.
struct Specimen
{
    // Printed into the row names by addRows(), so it must be unique: two specimens of one name
    // would give rows that cannot be told apart or selected singly.
    const char *name;
    // The library's widget with typical content: a child of host, or a window of its own.
    std::function<QWidget *(QWidget *host)> build;
    // The Qt class it derives from or imitates, with the same content, built alike.
    std::function<QWidget *(QWidget *host)> twin;
    // The least size it starts at, in widths of "M" and in lines; its size hint above.
    QSize room = {};
    // Opens what a user opens in it; whether that shows. Empty: nothing opens.
    std::function<bool(QWidget *)> open = {};
    // The pop-ups take their size when they show (the host's, or Qt's from their
    // layout), and a shown window keeps it as Qt's own do: a fresh one is given the
    // size of the one compared with it.
    bool sizedWhenShown = false;
    // A window whatever its host: it is never placed inside one.
    bool window = false;
};

const QList<Specimen> &specimens()
{
    using Shape = QFrame::Shape;
    // Built once, at the first call, and kept for the whole run. The test rows hold an index into
    // this list, so addRows() and run() must see the same order. The fields are filled by
    // position: to reach window, an entry writes out the ones before it, as in {40, 14}, {},
    // false, true.
    static const QList<Specimen> all = {
        {"QScrivane", editor, plainTextEdit, {30, 8}},
        {"QScrivane find bar", editor, plainTextEdit, {30, 8}, openFindBar},
        {"QScrivane completion", editor, plainTextEdit, {30, 8}, openCompletion},
        {"QScrivane hover", editor, plainTextEdit, {30, 8}, openHover, true},
        {"QScrivane context menu", editor, plainTextEdit, {30, 8}, openContextMenu},
        {"QOctavane", octavane, plainTextEdit, {30, 6}},
        {"QPariscope", pariscope, pariscopeTwin, {50, 10}},
        {"QOrbilist", menuButton, menuButtonTwin, {}, openMenu},
        {"QFolimark", folimark, qtTabs, {30, 6}},
        {"QFieldrix", fieldrix, lineEdit, {16, 0}, openCompleterMenu},
        {"QDropchoiceEx", combo<QDropchoiceEx>, combo<QComboBox>, {}, openDropchoice},
        {"QGadgetkey", gadgetkey, toolButton, {}, openToolTip, true},
        {"QPressknob", [](QWidget *host) { return adopted(new QPressknob(u"Save"_s), host); },
         [](QWidget *host) { return new QPushButton(u"Save"_s, host); }},
        {"QToolBar", toolBar<varnel::QToolBar, QLineEdit>, qtToolBar},
        {"QViewToolBar", toolBar<QViewToolBar, QDropchoiceEx>, qtToolBar},
        {"QTintselect", tintselect, toolButton},
        {"QClipcaption",
         [](QWidget *host) { return new QClipcaption(u"A caption cut where it runs out of room"_s, host); },
         label},
        {"QTrailtag",
         [](QWidget *host) {
             return adopted(new QTrailtag({u"home"_s, u"src"_s, u"widgets"_s}, {1, 2, 3}), host);
         },
         label},
        {"QInfoBadge",
         [](QWidget *host) { return new QInfoBadge(u"12"_s, QInfoBadge::Level::Attention, host); }, label},
        {"QHLine",
         [](QWidget *host) { return new QHLine(host, 1, false); },
         [](QWidget *host) { return line(host, Shape::HLine); },
         {12, 0}},
        {"QVLine",
         [](QWidget *host) { return new QVLine(host, 1, false); },
         [](QWidget *host) { return line(host, Shape::VLine); },
         {0, 3}},
        // Given room: a window of no size is never shown.
        {"QHSpacer",
         [](QWidget *host) { return new QHSpacer(host); },
         [](QWidget *host) { return new QWidget(host); },
         {4, 1}},
        {"QStateToolTip",
         [](QWidget *host) { return new QStateToolTip(u"Saving"_s, u"Writing notes.txt to disk"_s, host); },
         label},
        {"QRollglance", modelView<QRollglance>, modelView<QListView>, {16, 6}},
        {"QRollpane", listWidget<QRollpane>, listWidget<QListWidget>, {16, 6}},
        {"QArborglance", modelView<QArborglance>, modelView<QTreeView>, {16, 8}},
        {"QArborpane", treeWidget<QArborpane>, treeWidget<QTreeWidget>, {16, 8}},
        {"QHallframe", hallframe, mainWindow, {40, 14}, {}, false, true},
        {"QModernMainWindow", modernMainWindow, mainWindow, {40, 14}, {}, false, true},
        {"QNoticard", noticard, messageBox, {}, {}, false, true},
        {"QAskpane", askpane, inputDialog, {}, {}, false, true},
        {"QBubblepane",
         bubbleButton,
         [](QWidget *host) { return new QPushButton(u"Details"_s, host); },
         {},
         openBubble,
         true},
    };
    return all;
}

// ---- One side of a comparison -----------------------------------------------------

// The host window with the widget and its twin, or with those of them that are no
// windows of their own.
struct Side
{
    // Owns the widget and the twin when they lie inside it, as their parent. It is created even
    // when both are windows, and is then not shown.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    // Guarded pointers, so that a widget deleted by its parent, or by itself on closing, reads as
    // null and is not deleted a second time.
    QPointer<QWidget> widget;
    QPointer<QWidget> twin;

    // Widgets inside the host are left to it; those that are windows have no other owner and are
    // deleted here. This body runs before the members are destroyed, so isWindow() is still asked
    // of living widgets.
    ~Side()
    {
        for (const QPointer<QWidget> &window : {widget, twin}) {
            if (window && window->isWindow())
                delete window.data();
        }
    }
};

// Where a fresh side's host, widget and twin stand: where the live side's ended.
struct Placement
{
    // Positions are in host coordinates for a widget inside the host and in screen coordinates for
    // a window. The order of the three matters, since takeShot() fills them by position.
    QRect host, widget, twin;
};

QString className(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

// The pop-up windows shown now: every shown window but the side's own, in an order
// that does not depend on the order Qt keeps them in.
QWidgetList popupsOf(const Side &side)
{
    QWidgetList popups;
    // What is not the side's own counts as a pop-up, without asking whose it is. Two sides alive
    // at once would therefore each count the windows of the other.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != side.host.get() && window != side.widget && window != side.twin)
            popups << window;
    }
    // differences() pairs the pop-ups of two sides by their place in this list. Class name comes
    // first, then x, then y: two open QOrbilist menus compare equal by class, so the one further
    // left comes first.
    std::sort(popups.begin(), popups.end(), [](const QWidget *a, const QWidget *b) {
        return std::tuple(className(a), a->x(), a->y()) < std::tuple(className(b), b->x(), b->y());
    });
    return popups;
}

// The widget and its twin inside the host window, or each as a window of its own
// (alone), as a host may show a small tool's editor or tool bar.
std::unique_ptr<Side> buildSide(const Specimen &specimen, bool alone, const Placement *live = nullptr)
{
    auto side = std::make_unique<Side>();
    QWidget *host = side->host.get();
    // With a null parent a widget is a window. The specimens that are windows anyway ignore the
    // argument, so isWindow() is asked below instead of alone.
    side->widget = specimen.build(alone ? nullptr : host);
    side->twin = specimen.twin(alone ? nullptr : host);
    // A shown widget keeps its size when the font changes, so a fresh one sized by its own hint
    // would differ in size and in nearly everything after it. Taking the size at which the live
    // one ended leaves just the differences that matter. The hints themselves are still compared,
    // in measuresOf().
    if (live) {
        for (const auto &[widget, rect] :
             {std::pair(side->widget.data(), live->widget), std::pair(side->twin.data(), live->twin),
              std::pair(host, live->host)}) {
            widget->resize(rect.size());
            widget->move(rect.topLeft());
        }
    } else {
        const QFontMetrics metrics(QApplication::font());
        const int gap = metrics.height();
        // In units of the starting font, so the specimen has the same room in characters at 9 and
        // at 14 points. {30, 8} means thirty widths of "M" by eight line spacings; a zero, as in
        // {16, 0}, leaves that dimension to the size hint.
        const QSize room(specimen.room.width() * metrics.horizontalAdvance(u'M'),
                         specimen.room.height() * metrics.lineSpacing());
        const QPoint origin
            = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(gap, gap);
        QRect children;
        for (QWidget *widget : {side->widget.data(), side->twin.data()}) {
            // expandedTo() takes the larger width and the larger height separately. A plain
            // QWidget has the invalid hint -1x-1, which room or zero outgrows here, so no negative
            // size reaches resize().
            const QSize size = widget->sizeHint().expandedTo(widget->minimumSizeHint()).expandedTo(room);
            if (widget->isWindow()) {
                widget->resize(size);
                widget->move(origin);
                continue;
            }
            // The two are set side by side. QRect::right() is the last column inside, hence the +
            // 1. With a gap of 15 and a first widget 100 wide, that one covers columns 15 to 114
            // and the second starts at 114 + 1 + 15 = 130.
            widget->setGeometry(
                QRect(QPoint(children.isNull() ? gap : children.right() + 1 + gap, gap), size));
            children |= widget->geometry();
        }
        // The children start at (gap, gap), so their bounding box plus two gaps leaves the same
        // margin on all four sides.
        host->resize(children.size() + 2 * QSize(gap, gap));
        host->move(origin);
    }

    // The widget's window last, so that it is the active one.
    QWidgetList windows;
    if (side->twin->isWindow())
        windows << side->twin;
    // The host is shown if at least one of the two lies in it. When both are windows it stays
    // hidden, so no empty window can take the activation from them.
    if (!side->widget->isWindow() || !side->twin->isWindow())
        windows << host;
    if (side->widget->isWindow())
        windows << side->widget;
    for (QWidget *window : windows) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window, testlimits::waitMs))
            return nullptr;
    }
    // window() is the host for a widget inside it and the widget itself otherwise. The window must
    // be active before anything is opened or compared, because focus, and the caret and frame
    // drawn with it, depend on it.
    QWidget *window = side->widget->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, testlimits::waitMs))
        return nullptr;
    settle();
    return side;
}

// Resizes a shown window, until the window system has it at that size: on X11 the
// answer to its showing may come after the resize and put back the size it showed at.
bool resizeShown(QWidget *window, const QSize &size)
{
    // The size is checked after a settle() and before the next resize(), so success means that it
    // has outlasted a round of events. A check right after resize() would pass at once and miss
    // the window system's late answer.
    return QTest::qWaitFor(
        [window, size] {
            settle();
            if (window->size() == size)
                return true;
            window->resize(size);
            return false;
        },
        testlimits::waitMs);
}

// Whether the fields' clear buttons have ended their fade in or out: shown at full
// strength beside a text, hidden beside none. Qt's fade is an animation without a
// parent, found only by what it leaves.
bool clearButtonsStill(QWidget *root)
{
    for (const QLineEdit *edit : withDescendants<QLineEdit>(root)) {
        for (const QToolButton *button : edit->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
            const ::QAction *action = button->defaultAction();
            // The name is the one Qt gives the action inside QLineEdit. Other buttons in a field,
            // such as the history action's, do not fade and are skipped. A field without a clear
            // button counts as still.
            if (!action || action->objectName() != u"_q_qlineeditclearaction"_s)
                continue;
            // An empty field is still once its button is hidden; a filled one once the button's
            // opacity has reached 1. With "row" typed into the find bar, a button at 0.4 makes
            // this return false and quiet() asks again.
            if (edit->text().isEmpty() ? button->isVisible() : button->property("opacity").toReal() != 1.0)
                return false;
        }
    }
    return true;
}

// Stills what moves on timers: the editors' carets shown, the overlay scroll bars
// faded, the fields' clear buttons faded in, the windows grown to their layouts. The
// hex editor blinks its caret on a timer that no test reaches: it is compared without
// the focus.
bool quiet(const QWidgetList &roots)
{
    settle();
    for (QWidget *root : roots) {
        for (QScrivane *editor : withDescendants<QScrivane>(root)) {
            // Stopping the timer alone would freeze the caret in whichever phase it had reached,
            // and two equal editors could then differ by a caret. It is also set visible, and the
            // repaint asked for is carried out by the settle() at the end.
            editor->_cursorBlinkTimer->stop();
            editor->_cursorVisible = true;
            editor->viewport()->update();
        }
        for (QOctavane *hex : withDescendants<QOctavane>(root)) {
            if (hex->hasFocus())
                hex->clearFocus();
        }
    }
    // Waits on three things at once: the clear buttons, window sizes below their minimum, and
    // auto-hiding scroll bars still in view. Bars that do not hide themselves are left alone and
    // compared as they stand. If one of these does not come to rest in time the result is false,
    // and the row fails before pictures are taken.
    const bool faded = QTest::qWaitFor(
        [&roots] {
            for (QWidget *root : roots) {
                // On X11 a window takes the least size its layout asks for once the
                // server answers.
                if (!clearButtonsStill(root)
                    || (root->isWindow() && root->size() != root->size().expandedTo(root->minimumSize())))
                    return false;
                for (const QScrollDelegate *bars : root->findChildren<QScrollDelegate *>()) {
                    if (bars->isAutoHide()
                        && (bars->verticalScrollBar()->isVisible()
                            || bars->horizontalScrollBar()->isVisible()))
                        return false;
                }
            }
            return true;
        },
        testlimits::waitMs);
    settle();
    return faded;
}

// ---- What a side shows ------------------------------------------------------------

QString text(const QSize &size)
{
    // These strings are what differences() compares as well as what it prints, so the format must
    // keep apart sizes that differ. A size of 640 by 480 reads 640x480; a rectangle puts its
    // position in front, as 10,20 640x480.
    return u"%1x%2"_s.arg(size.width()).arg(size.height());
}

QString text(const QRect &rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// One widget as shown: where it lies in its window and what a font or style decides.
struct Entry
{
    // Class names from the root down, as walk() joins them. It is the key by which a live widget
    // finds its fresh counterpart, so it must be unique within a root and must not depend on
    // addresses or other things that change between two builds.
    QString path;
    QRect rect; // in its root
    // Pairs of name and value, in a fixed order for widgets of one kind. The size has to stay
    // first: differences() reads it from there, and compares the rest place by place.
    QList<std::pair<QString, QString>> measures;
};

// A window (or the widget, where it lies in the host) with every shown widget in it.
struct Root
{
    QString name;
    QImage image;
    QList<Entry> entries;
};

struct Shot
{
    QList<Root> roots;
    Placement placement;
    // In the order of popupsOf(), without the widget itself. run() gives these sizes to the fresh
    // pop-ups by the same index.
    QList<QSize> popupSizes;
};

QList<std::pair<QString, QString>> measuresOf(const QWidget *widget)
{
    QList<std::pair<QString, QString>> measures {{u"size"_s, text(widget->size())}};
    // A window's position is left out, being the business of whoever placed it and of the window
    // system. A child's position comes from its layout and does tell of a font or style.
    if (!widget->isWindow())
        measures.append({u"pos"_s, u"%1,%2"_s.arg(widget->x()).arg(widget->y())});
    measures.append({u"font"_s, widget->font().toString()});
    measures.append({u"sizeHint"_s, text(widget->sizeHint())});
    measures.append({u"minimumSizeHint"_s, text(widget->minimumSizeHint())});
    measures.append({u"minimumSize"_s, text(widget->minimumSize())});
    measures.append({u"maximumSize"_s, text(widget->maximumSize())});
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        measures.append({u"text"_s, label->text()});
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        measures.append({u"text"_s, button->text()});
    else if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        measures.append({u"text"_s, edit->text()});
        const QMargins margins = edit->textMargins();
        measures.append({u"textMargins"_s,
                         u"%1 %2 %3 %4"_s.arg(margins.left())
                             .arg(margins.top())
                             .arg(margins.right())
                             .arg(margins.bottom())});
    }
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget); view && view->model()) {
        const auto *tree = qobject_cast<const QTreeView *>(view);
        QStringList rows;
        QModelIndex index = view->model()->index(0, 0, view->rootIndex());
        // Records up to eight rows, fewer if the index turns invalid. For a list, row is already
        // the number of the next one: the first pass notes row 0 and moves to row 1. A tree goes
        // on to the next visible row, nested ones included; of the nine rows made by rows(), the
        // last is not measured.
        for (int row = 1; row <= 8 && index.isValid(); ++row) {
            rows << text(view->visualRect(index));
            index = tree ? tree->indexBelow(index) : view->model()->index(row, 0, view->rootIndex());
        }
        measures.append({u"rows"_s, rows.join(u"; "_s)});
        measures.append({u"iconSize"_s, text(view->iconSize())});
    }
    return measures;
}

void walk(const QWidget *widget, const QWidget *root, const QString &path, QList<Entry> &entries)
{
    // The position is mapped into the root, so that widgetAt() can look up a point of the root's
    // picture directly. The widget's place within its own parent is already among the measures.
    entries.append({path, QRect(widget->mapTo(root, QPoint(0, 0)), widget->size()), measuresOf(widget)});
    QHash<QString, int> seen;
    for (const QObject *object : widget->children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        // Child windows are skipped because the visible ones become roots of their own in
        // takeShot(). Hidden widgets are skipped too, so one hidden on a single side is reported
        // as shown there only.
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        QString key = className(child);
        // Names made of a number tell objects apart, not what they are.
        const QString name = child->objectName();
        bool number = false;
        name.toULongLong(&number);
        if (!name.isEmpty() && !number)
            key += u'#' + name;
        // Siblings with the same key are numbered from the second on: two buttons become
        // QToolButton and QToolButton[1]. The post-increment yields how many came before, zero for
        // a new key. The numbers follow the order of the children, so both sides must create them
        // alike.
        if (const int earlier = seen[key]++)
            key += u"[%1]"_s.arg(earlier);
        walk(child, root, path + u" > "_s + key, entries);
    }
}

Root rootOf(QWidget *widget, const QString &name)
{
    // grab() renders the widget with its children without reading the screen, so a window lying
    // over it does not show. The conversion gives the 32 bits per pixel on which differingBox()
    // relies.
    Root root {name, widget->grab().toImage().convertToFormat(QImage::Format_ARGB32), {}};
    walk(widget, widget, name, root.entries);
    return root;
}

// Records the widget and the open pop-ups. The twin gives nothing but its geometry: it serves to
// prove that the change took place and is not compared.
Shot takeShot(const Side &side)
{
    Shot shot;
    shot.placement = {side.host->geometry(), side.widget->geometry(), side.twin->geometry()};
    shot.roots << rootOf(side.widget, className(side.widget));
    const QWidgetList popups = popupsOf(side);
    for (int i = 0; i < popups.size(); ++i) {
        shot.roots << rootOf(popups.at(i), u"pop-up %1 (%2)"_s.arg(i + 1).arg(className(popups.at(i))));
        shot.popupSizes << popups.at(i)->size();
    }
    return shot;
}

// Where two renderings of one size differ; null where they do not.
QRect differingBox(const QImage &a, const QImage &b)
{
    // Both pictures must have the same size and 32-bit pixels; the caller checks the first and
    // rootOf() provides the second. The box grows by single pixels: differences at (3, 2) and (10,
    // 5) alone give 3,2 8x4, whatever lies between them.
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (lineA[x] != lineB[x])
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The innermost widget that holds point.
QString widgetAt(const QList<Entry> &entries, const QPoint &point)
{
    QString found;
    for (const Entry &entry : entries) {
        // A child's path begins with its parent's and is longer, so the longest path holding the
        // point is the deepest in its branch. If siblings overlap, the one with the longer path is
        // named. The result is empty if nothing holds the point.
        if (entry.rect.contains(point) && entry.path.size() >= found.size())
            found = entry.path;
    }
    return found;
}

QStringList differences(const Shot &live, const Shot &fresh)
{
    QStringList found;
    // A pop-up missing on one side is reported first, but the comparison goes on with the roots
    // both sides have.
    if (live.roots.size() != fresh.roots.size()) {
        const auto names = [](const Shot &shot) {
            QStringList names;
            for (const Root &root : shot.roots)
                names << root.name;
            return names.join(u", "_s);
        };
        found << u"windows: live %1; fresh %2"_s.arg(names(live), names(fresh));
    }
    for (qsizetype r = 0; r < std::min(live.roots.size(), fresh.roots.size()); ++r) {
        const Root &a = live.roots.at(r);
        const Root &b = fresh.roots.at(r);
        // Paths begin with the root's name, so comparing two roots of different names would report
        // each of their widgets twice. One line says as much.
        if (a.name != b.name) {
            found << u"%1: fresh has %2 in its place"_s.arg(a.name, b.name);
            continue;
        }
        // Holds pointers into the fresh shot's list, which is constant and outlives the loop.
        // Looking up by path, not by place, keeps one extra widget from putting those after it out
        // of step.
        QHash<QString, const Entry *> freshEntries;
        for (const Entry &entry : b.entries)
            freshEntries.insert(entry.path, &entry);
        QSet<QString> liveEntries;
        for (const Entry &entry : a.entries) {
            liveEntries.insert(entry.path);
            const Entry *other = freshEntries.value(entry.path);
            if (!other) {
                found << entry.path + u": shown live only"_s;
                continue;
            }
            const QString &liveSize = entry.measures.constFirst().second;
            const QString &freshSize = other->measures.constFirst().second;
            for (qsizetype m = 0; m < entry.measures.size(); ++m) {
                const auto &[measure, value] = entry.measures.at(m);
                // value() gives an empty pair past the end of the list, so a measure that the
                // fresh widget lacks is reported with an empty value instead of reading out of
                // range.
                const QString freshValue = other->measures.value(m).second;
                if (value == freshValue)
                    continue;
                // A size fixed to the size says nothing more.
                const bool limit = measure == u"minimumSize"_s || measure == u"maximumSize"_s;
                // For a widget fixed at 80x24 live and at 96x30 fresh, size, minimum and maximum
                // all differ, yet they say one thing. The two limits are dropped if they equal the
                // size on both sides, and the size line remains.
                if (limit && value == liveSize && freshValue == freshSize)
                    continue;
                found << u"%1: %2 live %3, fresh %4"_s.arg(entry.path, measure, value, freshValue);
            }
        }
        for (const Entry &entry : b.entries) {
            if (!liveEntries.contains(entry.path))
                found << entry.path + u": shown fresh only"_s;
        }
        // Pictures of different sizes are not compared pixel by pixel: the size measure has
        // already reported them, and differingBox() would read past the smaller one.
        if (a.image.size() == b.image.size()) {
            const QRect box = differingBox(a.image, b.image);
            if (!box.isNull())
                found << u"%1: rendering differs in %2, around %3"_s.arg(a.name, text(box),
                                                                         widgetAt(b.entries, box.center()));
        }
    }
    return found;
}

// The first differences, cut to what Qt Test prints of a message; every one of them
// goes to the log before it.
QString report(const QStringList &found)
{
    // At most six lines of at most 150 characters. A longer line keeps 147 and gets three dots.
    // With nine differences the first six are given, followed by "... and 3 more above", which
    // refers to the lines run() has logged before failing.
    constexpr int shown = 6;
    constexpr int width = 150;
    QStringList lines;
    for (const QString &line : found.mid(0, shown))
        lines << (line.size() > width ? line.left(width - 3) + u"..."_s : line);
    if (found.size() > shown)
        lines << u"... and %1 more above"_s.arg(found.size() - shown);
    return u"%1 differences from a fresh widget:\n  "_s.arg(found.size()) + lines.join(u"\n  "_s);
}

// Whether Qt's twin took the change, as the application's font and style are now:
// otherwise the row would tell nothing. Empty when it did; what it missed otherwise.
QString twinMissed(QWidget *twin, Change change)
{
    // The styles are compared as objects, since a widget without a style of its own returns the
    // application's. Fonts are compared by their full description, so a changed family is noticed
    // as well as a changed size.
    if (change == Change::Style)
        return twin->style() == QApplication::style() ? QString() : u"the style"_s;
    const QString font = QApplication::font().toString();
    return twin->font().toString() == font ? QString()
                                           : u"font %1, application %2"_s.arg(twin->font().toString(), font);
}

} // namespace

class TestRestyling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the starting style, so the outcome does not hang on the desktop the test runs
        // under. run() returns to the same one after each row.
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        // Qt's fields show their caret steadily; the editors' own are stilled by hand.
        QApplication::setCursorFlashTime(0);
        // Kept before a row changes it. font() derives the fonts of the test from it, and run()
        // puts it back.
        _font = QApplication::font();
    }

    // Qt Test calls the slot ending in _data before the test of the same name and then runs that
    // test once per row. The four tests share addRows(), so each change meets the same specimens
    // in the same situations.
    void fontLarger_data() { addRows(); }
    // The application font 9 -> 14 pt.
    void fontLarger() { run(Change::Larger); }

    void fontSmaller_data() { addRows(); }
    // The application font 14 -> 8 pt.
    void fontSmaller() { run(Change::Smaller); }

    void fontFamily_data() { addRows(); }
    // The default family -> the generic serif one, at 9 pt.
    void fontFamily() { run(Change::Family); }

    void style_data() { addRows(); }
    // Fusion -> a roomier style, at 9 pt.
    void style() { run(Change::Style); }

private:
    // Each specimen inside a host window and as a window of its own, with no sheet and
    // with the sheet built again from the new font; one with pop-ups opened before the
    // change and opened after it.
    static void addRows()
    {
        // The columns are read back by these names and types in run(), and the values streamed
        // into a row below must keep this order.
        QTest::addColumn<int>("specimen");
        QTest::addColumn<bool>("alone");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<Opened>("opened");
        for (qsizetype i = 0; i < specimens().size(); ++i) {
            const Specimen &specimen = specimens().at(i);
            // A specimen that opens something gets two openings and others one; a window gets one
            // placing and others two; the sheet doubles both. That makes 4 rows for QPressknob, 8
            // for the find bar and 2 for QHallframe.
            const QList<Opened> openings = specimen.open ? QList<Opened> {Opened::Before, Opened::After}
                                                         : QList<Opened> {Opened::Never};
            const QList<bool> placings = specimen.window ? QList<bool> {false} : QList<bool> {false, true};
            for (const bool alone : placings) {
                for (const bool sheet : {false, true}) {
                    for (const Opened opened : openings) {
                        QTest::addRow("%s, %s%s%s", specimen.name, alone ? "alone, " : "",
                                      sheet ? "sheet" : "no sheet",
                                      opened == Opened::Before      ? ", opened before"
                                          : opened == Opened::After ? ", opened after"
                                                                    : "")
                            << int(i) << alone << sheet << opened;
                    }
                }
            }
        }
    }

    QFont font(int pointSize, const QString &family = QString()) const
    {
        // Starts from a copy of the default font, so weight and other properties stay the same and
        // just the size, or the size and the family, differs between two fonts of a test.
        QFont font = _font;
        if (!family.isEmpty())
            font.setFamily(family);
        font.setPointSize(pointSize);
        return font;
    }

    // The host's steps: the application's new font or style, Qt's posted font events,
    // then the sheet built again from the font and applied.
    static void change(Change change, const QFont &font, bool sheet)
    {
        if (change == Change::Style)
            QApplication::setStyle(new RoomyStyle);
        else
            QApplication::setFont(font);
        // The widgets learn of the new font or style before the sheet is replaced, as two separate
        // steps. Setting the sheet first would let its own restyling hide a widget that misses the
        // font event.
        QCoreApplication::sendPostedEvents();
        if (sheet)
            qApp->setStyleSheet(applicationSheet(false));
        settle();
    }

    void run(Change kind)
    {
        QFETCH(int, specimen);
        QFETCH(bool, alone);
        QFETCH(bool, sheet);
        QFETCH(Opened, opened);
        const Specimen &s = specimens().at(specimen);
        // QVERIFY and QFETCH leave the function on failure, so the restoring is tied to the scope
        // and not put at the end. The guard is declared before both sides and therefore runs after
        // they are destroyed: no specimen lives to see the restyling.
        const auto restore = qScopeGuard([this] {
            qApp->setStyleSheet(QString());
            QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
            QApplication::setFont(_font);
            settle();
        });
        // Smaller starts at 14 points and the other three at 9. For Style the changed font is the
        // starting one, so nothing but the style is new.
        const QFont start = font(kind == Change::Smaller ? 14 : 9);
        const QFont changed = kind == Change::Larger ? font(14)
            : kind == Change::Smaller                ? font(8)
            : kind == Change::Family                 ? font(9, u"serif"_s)
                                                     : start;
        // In force before the live side is built, sheet included, so that its widgets take the
        // starting look in their constructors. What they show later has then truly come through
        // the change.
        QApplication::setFont(start);
        QCoreApplication::sendPostedEvents();
        if (sheet)
            qApp->setStyleSheet(applicationSheet(false));

        // Declared outside the block because it outlives the side it pictures. The live side ends
        // with the block, so its windows are not counted among the fresh side's pop-ups and do not
        // compete for the focus.
        Shot live;
        {
            const std::unique_ptr<Side> side = buildSide(s, alone);
            QVERIFY(side);
            if (opened == Opened::Before)
                QVERIFY2(s.open(side->widget), "nothing opened before the change");
            change(kind, changed, sheet);
            if (opened == Opened::After)
                QVERIFY2(s.open(side->widget), "nothing opened after the change");
            const QString missed = twinMissed(side->twin, kind);
            QVERIFY2(missed.isEmpty(), qPrintable(u"Qt's twin missed the change: "_s + missed));
            // The pop-ups are listed at this point, after the change and both chances of opening,
            // so one opened late is stilled as well.
            QVERIFY(quiet(QWidgetList {side->widget} + popupsOf(*side)));
            live = takeShot(*side);
        }
        // Lets the closing of the live windows and the deletions they posted finish before new
        // windows are shown.
        settle();

        // The changed font, style and sheet are still in force, so this side is built wholly under
        // them. It takes its sizes from the placement of the live one.
        const std::unique_ptr<Side> fresh = buildSide(s, alone, &live.placement);
        QVERIFY(fresh);
        // Opened Before and After are treated alike here: for a widget built after the change
        // there is no earlier moment to open anything.
        if (opened != Opened::Never) {
            QVERIFY2(s.open(fresh->widget), "nothing opened in the fresh widget");
            if (s.sizedWhenShown) {
                const QWidgetList popups = popupsOf(*fresh);
                // Both lists are ordered by popupsOf(), which is what makes the index a match. If
                // the counts differ, the shorter one sets the end, and differences() reports the
                // missing window.
                for (qsizetype i = 0; i < std::min(popups.size(), live.popupSizes.size()); ++i)
                    QVERIFY(resizeShown(popups.at(i), live.popupSizes.at(i)));
            }
        }
        QVERIFY(quiet(QWidgetList {fresh->widget} + popupsOf(*fresh)));
        const QStringList found = differences(live, takeShot(*fresh));
        // The full list goes to the log first, since QVERIFY2 returns from the function and its
        // message carries a shortened one.
        for (const QString &line : found)
            qInfo().noquote() << line;
        QVERIFY2(found.isEmpty(), qPrintable(report(found)));
    }

    // The application's font as it was at the start of the run. It is not changed after
    // initTestCase().
    QFont _font;
};

// Makes the QApplication that widgets need before the tests run. The moc output is included below
// because two classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestRestyling)
#include "tst_restyling.moc"
