/*
 * Shows a rounded menu with a sub-menu, and a small rounded pop-up, each opened by a button. The
 * menus are built once, belong to the page and are used again at each opening, when their style
 * sheet is also renewed. Every action writes its name to the status label, which the closing of
 * the menu writes to as well. The demo button opens the menu and walks into the sub-menu by key
 * presses.
 */
#include "pages.h"

#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/bubblepane.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/stylehelpers.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace varnel;

namespace {

// What the application style sheet gives the menu list, in the theme's colours.
QString menuStyleSheet()
{
    // The palette is read at each call, so a sheet made after a change of theme has the new
    // colours.
    const QThemePalette p = QTheme::instance()->palette();
    // The selector is taken from the class's meta-object and not typed in, so it follows the class
    // if that is renamed.
    const QString list = styleSheetClassName(&MenuActionListWidget::staticMetaObject);
    // The qproperty- entries set Qt properties of the list itself, here the separator and shortcut
    // colours. All eight places are filled in one pass, and %7 serves both disabled items and
    // their shortcuts.
    return QStringLiteral("%1, %1:focus { background: %2; border: 1px solid %3; border-radius: 8px;"
                          " outline: 0; color: %4;"
                          " qproperty-separatorColor: %5; qproperty-shortcutTextColorEnabled: %6;"
                          " qproperty-shortcutTextColorDisabled: %7; }"
                          "%1::item { padding-left: 4px; border-radius: 4px; color: %4; }"
                          "%1::item:disabled { color: %7; }"
                          "%1::item:selected:!active, %1::item:selected { background: %8; color: %4; }"
                          "%1[checkable=true]::item { padding-left: 24px; }")
        .arg(list, p.COLOR_BACKGROUND_1, p.COLOR_BACKGROUND_6, p.COLOR_TEXT_1, p.COLOR_BACKGROUND_5,
             p.COLOR_TEXT_3, p.COLOR_TEXT_4, p.COLOR_BACKGROUND_4);
}

// The stand-in look holds only while the application has no style sheet of its own,
// and follows the theme.
void followApplicationSheet(const QList<QOrbilist *> &menus)
{
    const QString sheet = qApp->styleSheet().isEmpty() ? menuStyleSheet() : QString();
    for (QOrbilist *menu : menus)
        menu->setStyleSheet(sheet);
}

// The host's look for the band around the list: a soft shadow.
void addShadow(QOrbilist *menu)
{
    auto *shadow = new QGraphicsDropShadowEffect(menu);
    shadow->setBlurRadius(Q_MARGIN_MEDIUM * 2);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 120));
    // The effect is put on the list inside the menu, so the list must already exist. An effect can
    // serve only one widget, which is why each menu gets its own.
    menu->findChild<MenuActionListWidget *>()->setGraphicsEffect(shadow);
}

// A small pop-up of the host's own, built on the rounded pop-up base.
class NotePane : public QBubblepane
{
public:
    explicit NotePane(QWidget *parent = nullptr)
        : QBubblepane(parent)
    { }

protected:
    // The labels are made in a virtual method and not by the base constructor, since this override
    // cannot be reached until the base part is complete.
    void setupContent() override
    {
        auto *title = new QLabel(QStringLiteral("<b>Rounded pop-up</b>"), this);
        auto *text
            = new QLabel(QStringLiteral("Frameless and translucent, painted\nin the theme's colours."), this);
        setLayout(QVBox({title, text}, Q_MARGIN_LARGE, Q_SPACING_SMALL));
    }
};

// Builds both menus and returns the main one; the sub-menu is reached through it or as a child of
// the page.
QOrbilist *buildMenu(QWidget *page, QLabel *status)
{
    auto *menu = new QOrbilist;
    auto *recent = new QOrbilist(QStringLiteral("Open recent"));
    // Calling setParent without the flags would reset them and turn the menu into a plain child
    // widget drawn inside the page.
    menu->setParent(page, menu->windowFlags()); // owned by the page, still a pop-up window
    recent->setParent(page, recent->windowFlags());
    followApplicationSheet({menu, recent});
    addShadow(menu);
    addShadow(recent);

    // Capturing by reference is fine for this helper, which is used only while buildMenu runs. The
    // handler inside it runs much later and so keeps its own copy of the text.
    auto action = [&](const QString &text, const QString &shortcut = QString()) {
        // The full name is needed, as Qt's own QAction is visible here too and the short name
        // would be ambiguous.
        auto *a = new varnel::QAction(text, page);
        if (!shortcut.isEmpty())
            a->setShortcut(QKeySequence(shortcut));
        QObject::connect(a, &::QAction::triggered, status,
                         [status, text] { status->setText(QStringLiteral("Triggered: ") + text); });
        return a;
    };

    // The sections are added first, because the actions below are sorted into them by these names.
    menu->addSections(
        {QStringLiteral("undo-redo"), QStringLiteral("cut-paste-copy"), QStringLiteral("view")});
    menu->addActions({action("Undo", "Ctrl+Z"), action("Redo", "Ctrl+Shift+Z")}, QStringLiteral("undo-redo"));
    auto *paste = action("Paste", "Ctrl+V");
    paste->enabledPredicate = [](::QAction *) { return false; }; // nothing to paste in the gallery
    menu->addActions({action("Cut", "Ctrl+X"), action("Copy", "Ctrl+C"), paste},
                     QStringLiteral("cut-paste-copy"));

    auto *wrap = action("Word wrap", "Alt+Z");
    wrap->setCheckable(true);
    wrap->setChecked(true);
    auto *numbers = action("Line numbers");
    numbers->setCheckable(true);
    menu->addActions({wrap, numbers}, QStringLiteral("view"));

    recent->addActions({action("notes.txt"), action("main.cpp"), action("CMakeLists.txt")});
    // Added last to the last section, which makes the sub-menu the bottom row. The demo button
    // relies on that place, so an action added after it would be opened instead.
    menu->addMenu(recent, QStringLiteral("view"));
    return menu;
}

} // namespace

QWidget *createRoundedMenuPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *status = new QLabel(QStringLiteral("Open the menu and pick an action."), page);
    auto *button = new QPushButton(QStringLiteral("Open rounded menu"), page);
    QOrbilist *menu = buildMenu(page, status);

    // Finds both menus, since buildMenu made them children of the page. The handlers keep copies
    // of this list.
    const QList<QOrbilist *> menus = page->findChildren<QOrbilist *>();
    QObject::connect(button, &QPushButton::clicked, page, [menu, menus] {
        // Done at each opening, so a change of theme or of the application's sheet since the last
        // one is taken up.
        followApplicationSheet(menus);
        menu->popup(QCursor::pos());
    });
    // closed comes first; a chosen action's handler then reports the choice.
    QObject::connect(menu, &QOrbilist::closed, status,
                     [status] { status->setText(QStringLiteral("Menu closed.")); });

    auto *paneButton = new QPushButton(QStringLiteral("Open rounded pop-up"), page);
    QObject::connect(paneButton, &QPushButton::clicked, page, [page] {
        // Each click makes a new pane, which takes the size of its labels before it is moved to
        // the mouse pointer and shown.
        NotePane *pane = QBubblepane::create<NotePane>(page);
        pane->adjustSize();
        pane->move(QCursor::pos());
        pane->show();
    });

    // Opens the menu below the buttons and its sub-menu from the keyboard: Up wraps
    // to the last row, the sub-menu's, and Right opens it. `gallery --demo` clicks it.
    auto *demoButton = new QPushButton(QStringLiteral("Open menu and sub-menu"), page);
    demoButton->setObjectName(QStringLiteral("gallery-demo"));
    QObject::connect(demoButton, &QPushButton::clicked, page, [menu, menus, button] {
        followApplicationSheet(menus);
        // The point is in the button's own coordinates, 40 pixels below its lower edge: for a
        // button 24 high, y is 64 before it is mapped to the screen.
        menu->popup(button->mapToGlobal(QPoint(0, button->height() + 40)));
        auto *list = menu->findChild<MenuActionListWidget *>();
        for (const int key : {int(Qt::Key_Up), int(Qt::Key_Right)}) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            // The handler is called directly, so the keys reach the list even if its window has no
            // focus. Up must come before Right, which acts on the row that Up selected.
            list->keyPressEvent(&event);
        }
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button);
    buttons->addWidget(paneButton);
    buttons->addWidget(demoButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(status);
    // The stretch takes up the spare height, so the buttons and the label stay at the top.
    layout->addStretch(1);
    return page;
}
