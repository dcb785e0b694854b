/*
 * Builds the gallery page that shows buttons, tool bars, combo boxes and the theme's icons, and
 * hands it out through one factory function. The page's constructor stacks rows from helper
 * methods; each returns a layout whose widgets become children of the page once the layout is
 * added. Handlers in the rows report to a status label at the foot of the page. When the theme
 * changes, the page builds its style sheet again from the current palette and renews the icons of
 * the actions it has recorded. The demonstration button relies on two buttons that a later row
 * creates.
 */
#include "pages.h"

#include "pagekit.h"

#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/pressknob.h"
#include "varnel/widgets/stylehelpers.h"
#include "varnel/widgets/tintselect.h"
#include "varnel/widgets/toolbar.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace varnel;

namespace {

// The host's look for this page, in the theme's colours; it reaches the rounded
// menus too, as the one that a button opens is the button's child.
QString pageStyleSheet()
{
    // The colours are written into the text, so a sheet is only right for the theme at the time of
    // the call; after a theme change the callers need a new one.
    const QThemePalette p = QTheme::instance()->palette();
    // Qt style sheets write a namespaced class with "--" for "::", so these two selectors are
    // derived from the classes themselves instead of being spelled out.
    const QString list = styleSheetClassName(&MenuActionListWidget::staticMetaObject);
    const QString view = styleSheetClassName(&QViewToolBar::staticMetaObject);
    // The nine arguments fill %1 to %9 by position, so a new colour must not shift the others: %4,
    // for example, is the hover ground, %8 the view tool bar's selector and %9 the menu list's.
    // They are replaced in one pass, so a "%" within an argument would not be taken for a
    // placeholder.
    return QStringLiteral(
               "#buttons-page { background: %1; }"
               "#buttons-page QLabel { color: %2; }"
               "#buttons-page QLabel[role=\"heading\"] { color: %3; font-weight: bold; }"
               "QToolButton { border: none; border-radius: 4px; padding: 3px; color: %2; }"
               "QToolButton:hover { background: %4; }"
               "QToolButton:checked, QToolButton:pressed { background: %5; }"
               "QPushButton { border: 1px solid %6; border-radius: 4px; padding: 4px 12px; color: %2;"
               " background: %7; }"
               "QPushButton:hover { background: %4; }"
               "QPushButton:checked, QPushButton:pressed { background: %5; }"
               "QComboBox { border: 1px solid %6; border-radius: 4px; padding: 3px 24px 3px 8px; color: %2;"
               " background: %7; }"
               "QComboBox::drop-down { border: none; width: 0px; }"
               // The combo paints its own chevron; an application sheet's arrow would
               // squeeze into the empty drop-down beside it.
               "QComboBox::down-arrow { image: none; }"
               "QToolBar { background: %7; border: 1px solid %5; border-radius: 6px; spacing: 2px; }"
               "%8 { background: %4; border-color: %6; }"
               "%9 { background: %1; border: 1px solid %6; border-radius: 8px; outline: 0; color: %2;"
               " qproperty-separatorColor: %5; qproperty-shortcutTextColorEnabled: %3; }"
               "%9::item { padding-left: 4px; border-radius: 4px; color: %2; }"
               "%9::item:selected { background: %4; color: %2; }")
        .arg(p.COLOR_BACKGROUND_1, p.COLOR_TEXT_1, p.COLOR_TEXT_3, p.COLOR_BACKGROUND_3, p.COLOR_BACKGROUND_4,
             p.COLOR_BACKGROUND_6, p.COLOR_BACKGROUND_2, view, list);
}

// A combo box whose rounded list wears the page's look (the library leaves the
// list's look to the application style sheet), with the theme's chevron as arrow.
class StyledCombo : public QDropchoiceEx
{
public:
    using QDropchoiceEx::QDropchoiceEx;

    // Draws the arrow over the finished combo box. The icon is fetched on every paint, so it
    // follows the theme without being stored.
    void paintEvent(QPaintEvent *event) override
    {
        QDropchoiceEx::paintEvent(event);
        // Opened only after the base class has painted, because a widget can have just one active
        // painter at a time.
        QPainter painter(this);
        const int side = 12;
        const QPixmap chevron = QTheme::instance()->icon(QStringLiteral("chevronDown")).pixmap(side, side);
        // Right-aligned and centred in height: a combo 28 pixels high puts the 12-pixel chevron at
        // y = 8. The sheet's right padding of 24 pixels keeps the text away from it.
        painter.drawPixmap(width() - side - Q_MARGIN_MEDIUM, (height() - side) / 2, chevron);
    }

    // Styles the list on each opening, so a theme change since the last one is picked up.
    void showPopup() override
    {
        QDropchoiceEx::showPopup();
        // Asked for after the base class has opened the pop-up, and skipped when there is no
        // rounded menu.
        if (QOrbilist *menu = popupMenu()) {
            menu->setStyleSheet(pageStyleSheet());
            // The sheet brings its own border and padding, so the size worked out before it was
            // set may no longer fit.
            menu->adjustSize();
        }
    }
};

class ButtonsPage : public QWidget
{
public:
    ButtonsPage()
    {
        // The sheet's "#buttons-page" rules find the page by this name; changing one without the
        // other loses the background and the label colours.
        setObjectName(QStringLiteral("buttons-page"));
        // A QWidget subclass does not paint a style sheet's background without this attribute.
        setAttribute(Qt::WA_StyledBackground);
        _status = new QLabel(QStringLiteral("Hover a button for its tool tip, or click one."));

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE);
        layout->setSpacing(Q_SPACING_LARGE);
        layout->addLayout(themeRow());
        layout->addWidget(pageHeading(QStringLiteral("Tool buttons")));
        layout->addLayout(toolButtonRow());
        layout->addWidget(pageHeading(QStringLiteral("Push buttons")));
        layout->addLayout(pushButtonRow());
        layout->addWidget(pageHeading(QStringLiteral("Tool bar and view tool bar")));
        layout->addLayout(toolBarRow());
        layout->addWidget(pageHeading(QStringLiteral("Colour button and combo box")));
        layout->addLayout(pickerRow());
        layout->addWidget(pageHeading(QStringLiteral("Theme icons")));
        layout->addLayout(iconGrid());
        layout->addWidget(_status);
        layout->addStretch(1);

        // The page is the context object, so the connection ends with it and the lambda cannot run
        // on a deleted page.
        connect(QTheme::instance(), &QTheme::changed, this, [this] { applyTheme(); });
        // The signal only tells of later changes, so the first sheet is set by hand, after the
        // rows have recorded their actions.
        applyTheme();
    }

private:
    void report(const QString &text) { _status->setText(text); }

    // An action with a theme icon, which applyTheme() keeps in the theme's colours.
    varnel::QAction *themedAction(const QString &name, const QString &text, const QString &where)
    {
        // The page owns the action, not the bar or menu that shows it, so the pointer recorded
        // below stays valid as long as the page does.
        auto *action = new varnel::QAction(QTheme::instance()->icon(name), text, this);
        // The global qualifier is needed because varnel has a QAction too. The texts are joined as
        // they are, so "Menu: " and "Cut" report "Menu: Cut".
        connect(action, &::QAction::triggered, this, [this, where, text] { report(where + text); });
        // The name is kept because a QIcon cannot be recoloured later; applyTheme() fetches a new
        // one by it. An action deleted before the page would have to leave this list first.
        _themedActions << qMakePair(action, name);
        return action;
    }

    QHBoxLayout *themeRow()
    {
        QGadgetkey *dark = darkThemeToggle();

        // `gallery --demo` clicks it: the dark theme with a tool tip and the tool
        // button's menu open.
        auto *demo = new QPressknob(QStringLiteral("Dark with menu open"));
        // GalleryWindow::runDemo() looks the button up by this name.
        demo->setObjectName(QStringLiteral("gallery-demo"));
        // Captures the page rather than the two buttons, which are still null here:
        // toolButtonRow() runs after this row and sets them before anyone can click.
        connect(demo, &QPushButton::clicked, this, [this] {
            // The theme goes first, so that the tool tip and the menu open in the dark look.
            QTheme::instance()->setDark(true);
            _undoButton->toolTipFilter()->showToolTip();
            _menuButton->click();
        });

        auto *row = new QHBoxLayout;
        row->addWidget(dark);
        row->addWidget(demo);
        row->addStretch(1);
        return row;
    }

    QHBoxLayout *toolButtonRow()
    {
        auto *row = new QHBoxLayout;
        // Feeds both the single buttons and the rounded menu, so an entry added here appears in
        // both.
        const QList<QPair<QString, QString>> edits = {
            {QStringLiteral("undo"), QStringLiteral("Undo")},
            {QStringLiteral("redo"), QStringLiteral("Redo")},
            {QStringLiteral("cut"), QStringLiteral("Cut")},
            {QStringLiteral("copy"), QStringLiteral("Copy")},
            {QStringLiteral("paste"), QStringLiteral("Paste")},
        };
        for (const auto &edit : edits) {
            const QString &name = edit.first;
            const QString &text = edit.second;
            auto *button = new QGadgetkey(
                QString(), QIcon(), text, false, false,
                [this, text] { report(QStringLiteral("Clicked: ") + text); }, {}, name, name);
            button->setToolTipPosition(QToolTipPosition::Bottom);
            // Keeps the first button made, which is Undo only because it leads the list; another
            // order would move the demonstration's tool tip.
            if (!_undoButton)
                _undoButton = button;
            row->addWidget(button);
        }
        // Leaves the click callback empty and passes the second one, which receives the on or off
        // state.
        auto *history = new QGadgetkey(
            QStringLiteral("History"), QIcon(), QStringLiteral("Checkable"), true, true, {},
            [this](bool on) { report(on ? "History on" : "History off"); }, QString(),
            QStringLiteral("history"));
        history->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->addWidget(history);

        _menuButton
            = new QGadgetkey(QStringLiteral("Edit"), QIcon(), QStringLiteral("Opens a rounded menu"), false,
                             false, {}, {}, QStringLiteral("menu-button"), QStringLiteral("chevronDown"));
        _menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        auto *menu = new QOrbilist;
        // The menu gets actions of its own, so its reports start with "Menu: " where the buttons'
        // start with "Clicked: ".
        for (const auto &[name, text] : edits) {
            menu->addAction(themedAction(name, text, QStringLiteral("Menu: ")));
        }
        _menuButton->setMenu(menu); // adopted: the page's look reaches it
        row->addWidget(_menuButton);
        row->addStretch(1);
        return row;
    }

    QHBoxLayout *pushButtonRow()
    {
        auto *row = new QHBoxLayout;
        row->addWidget(new QPressknob(
            QStringLiteral("Apply"), QIcon(), QStringLiteral("A push button"), false, false,
            [this] { report(QStringLiteral("Applied")); }, {}, QStringLiteral("checked")));
        row->addWidget(new QPressknob(
            QStringLiteral("Close"), QIcon(), QString(), false, false,
            [this] { report(QStringLiteral("Close clicked")); }, {}, QStringLiteral("close")));
        // Like the History button, this one reports its state through the second callback instead
        // of its clicks.
        row->addWidget(new QPressknob(QStringLiteral("Pinned"), QIcon(), QStringLiteral("Checkable"), true,
                                      false, {}, [this](bool on) { report(on ? "Pinned" : "Unpinned"); }));
        row->addStretch(1);
        return row;
    }

    QHBoxLayout *toolBarRow()
    {
        auto *bar = new varnel::QToolBar(QStringLiteral("Edit"));
        auto *view = new QViewToolBar;
        // The two bars differ in class, and a braced list needs a single type, hence the casts to
        // their common Qt base.
        for (auto *b : {static_cast<::QToolBar *>(bar), static_cast<::QToolBar *>(view)})
            b->setIconSize(QSize(16, 16));
        const QList<QPair<QString, QString>> barActions = {
            {QStringLiteral("undo"), QStringLiteral("Undo")},
            {QStringLiteral("redo"), QStringLiteral("Redo")},
        };
        const QList<QPair<QString, QString>> viewActions = {
            {QStringLiteral("up"), QStringLiteral("Previous difference")},
            {QStringLiteral("down"), QStringLiteral("Next difference")},
            {QStringLiteral("collapseall"), QStringLiteral("Collapse unchanged")},
            {QStringLiteral("synchronizeScrolling"), QStringLiteral("Synchronise scrolling")},
        };
        // Pairs each bar with its actions so that one loop fills both. The cast is to varnel's
        // tool bar this time, as addItem() is called through it.
        for (const auto &[bars, actions] : {qMakePair(static_cast<varnel::QToolBar *>(bar), barActions),
                                            qMakePair(static_cast<varnel::QToolBar *>(view), viewActions)}) {
            for (const auto &[name, text] : actions) {
                varnel::QAction *action = themedAction(name, text, QStringLiteral("Bar: "));
                action->setObjectName(name);
                // Just the bar's Undo has the shortcut. Giving it to the menu's separate Undo
                // action as well would make the key ambiguous, and Qt would then trigger neither.
                if (name == QLatin1String("undo"))
                    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
                bars->addItem(action);
            }
        }
        auto *mode = new StyledCombo;
        mode->setObjectName(QStringLiteral("mode"));
        mode->addItems({QStringLiteral("Words"), QStringLiteral("Characters"), QStringLiteral("Lines")});
        // Added after the loop, so the combo box follows the view bar's actions.
        view->addItem(mode);

        auto *row = new QHBoxLayout;
        row->addWidget(bar);
        row->addWidget(view);
        row->addStretch(1);
        return row;
    }

    QHBoxLayout *pickerRow()
    {
        auto *colour = new QTintselect;
        colour->setToolTip(QStringLiteral("Pick a colour"));
        auto *colourName = new QLabel;
        // Connected before the colour is set below, so that the first colour can reach the label
        // too. HexArgb puts the opacity first: "#3d8bfd" reads "#ff3d8bfd".
        connect(colour, &QTintselect::colorChanged, colourName,
                [colourName](const QColor &c) { colourName->setText(c.name(QColor::HexArgb)); });
        colour->setColor(QColor(QStringLiteral("#3d8bfd")));

        auto *combo = new StyledCombo;
        combo->addItems(
            {QStringLiteral("Side by side"), QStringLiteral("Inline"), QStringLiteral("Unified")});
        // Connected after the items are added: the first item moves the current index from -1 to
        // 0, which would otherwise replace the opening hint in the status label.
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, combo](int) { report(QStringLiteral("Combo: ") + combo->currentText()); });

        auto *row = new QHBoxLayout;
        row->addWidget(colour);
        row->addWidget(colourName);
        row->addSpacing(Q_MARGIN_LARGE);
        row->addWidget(combo);
        row->addStretch(1);
        return row;
    }

    // Every icon of the theme, as the theme draws it now.
    QGridLayout *iconGrid()
    {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(Q_MARGIN_LARGE);
        // Lists the icons from the library's resources, so a new SVG file there shows up without a
        // change here.
        const QStringList files
            = QDir(QStringLiteral(":/varnel/_rc/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
        int i = 0;
        for (const QString &file : files) {
            // The file name without its suffix is the theme's name for the icon: "chevronDown.svg"
            // gives "chevronDown".
            const QString name = QFileInfo(file).completeBaseName();
            auto *icon = new QGadgetkey(QString(), QIcon(), name, false, false, {}, {}, QString(), name);
            icon->setAutoRaise(true);
            auto *label = new QLabel(name);
            // Four icons to a row, each taking a column for the button and one for its label: i =
            // 5 lands in row 1, columns 2 and 3.
            grid->addWidget(icon, i / 4, (i % 4) * 2);
            grid->addWidget(label, i / 4, (i % 4) * 2 + 1);
            ++i;
        }
        // Columns 0 to 7 hold the icons and labels; the empty ninth takes the spare width and
        // keeps them together on the left.
        grid->setColumnStretch(8, 1);
        return grid;
    }

    // Runs once at the end of construction and again on each theme change. Combo lists are left
    // out, as they fetch the sheet when they open.
    void applyTheme()
    {
        setStyleSheet(pageStyleSheet());
        // Plain actions do not follow the theme by themselves.
        for (const auto &[action, name] : std::as_const(_themedActions))
            action->setIcon(QTheme::instance()->icon(name));
    }

    QLabel *_status = nullptr;
    // This and _undoButton are null until toolButtonRow() has run; the page's widget tree owns
    // both buttons.
    QGadgetkey *_menuButton = nullptr;
    QGadgetkey *_undoButton = nullptr;
    // Each action with the name of its theme icon, in the order they were made.
    QList<QPair<varnel::QAction *, QString>> _themedActions;
};

} // namespace

// The page comes without a parent, so the caller has to give it one or delete it.
QWidget *createButtonsPage()
{
    return new ButtonsPage;
}
