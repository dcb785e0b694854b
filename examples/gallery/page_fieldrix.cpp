/*
 * Builds a gallery page of three line edits: a search field with buttons inside it, a port field
 * with a validator, and a fruit field with a completer. Handlers on the fields and their actions
 * write what happened to one shared status label through report(). Colours and icons follow the
 * theme by separate routes: applyTheme() rebuilds the style sheet, while the icon bindings held by
 * the page set the action icons. The fields must be built before the first applyTheme(), which
 * also passes the sheet to the fruit field's completion list.
 */
#include "pages.h"

#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/pressknob.h"
#include "varnel/widgets/stylehelpers.h"

#include <QApplication>
#include <QCompleter>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using namespace varnel;

namespace {

// Goes into the style sheet as %6, for the text selection and the focused border. It is fixed, so
// it stays the same in light and dark themes.
const QString ACCENT = QStringLiteral("#3d8bfd");
// Shared by the edits and the hints, so that a hint wraps at the width of the field above it.
constexpr int FIELD_WIDTH = 360;

// The host's look for this page, in the theme's colours: what the application style
// sheet would give the edits, their buttons and the completion list.
QString pageStyleSheet()
{
    const QThemePalette p = QTheme::instance()->palette();
    const QString edit = styleSheetClassName(&QFieldrix::staticMetaObject);
    const QString button = styleSheetClassName(&LineEditButton::staticMetaObject);
    const QString clear = styleSheetClassName(&ClearButton::staticMetaObject);
    const QString list = styleSheetClassName(&MenuActionListWidget::staticMetaObject);
    // Eleven values go in through one arg() call, where %10 and %11 are read as two-digit markers,
    // not as %1 followed by a digit. Rule order matters too: "%4 %10:hover" weighs the same as "%4
    // %7:hover", so it has to come later to win for a button that matches both.
    return QStringLiteral(
               "#fieldrix-page { background: %1; }"
               "#fieldrix-page QLabel { color: %2; }"
               "#fieldrix-page QLabel[role=\"hint\"] { color: %3; }"
               "%4 { background: %5; color: %2; border: none; border-radius: 4px; padding: 4px 0px;"
               " selection-background-color: %6;"
               " qproperty-focusedBorderColor: %6; qproperty-invalidBorderColor: #E05C5C;"
               " qproperty-invalidFocusedBorderColor: #FF7070; }"
               "%4 %7 { border: none; border-radius: 4px; padding: 2px; background: transparent; }"
               "%4 %7:hover { background: %8; }"
               "%4 %7:pressed, %4 %7:checked { background: %9; }"
               "%4 %10:hover { background: transparent; }"
               "QPushButton { border: 1px solid %9; border-radius: 4px; padding: 4px 12px; color: %2;"
               " background: %5; }"
               "QPushButton:hover { background: %8; }"
               "%11 { background: %1; border: 1px solid %9; border-radius: 8px; outline: 0; color: %2; }"
               "%11::item { padding-left: 4px; border-radius: 4px; color: %2; }"
               "%11::item:selected { background: %8; color: %2; }")
        .arg(p.COLOR_BACKGROUND_1, p.COLOR_TEXT_1, p.COLOR_TEXT_3, edit, p.COLOR_BACKGROUND_2, ACCENT, button,
             p.COLOR_BACKGROUND_3, p.COLOR_BACKGROUND_5, clear, list);
}

// The completion list is a window of its own, which the page's style sheet does not
// reach; an application style sheet would. This edit hands the page's sheet on.
class StyledFieldrix : public QFieldrix
{
public:
    using QFieldrix::QFieldrix;

    // Reaches the base class's _completerMenu, which is why a subclass is needed. The page calls
    // it from applyTheme(), after fruitField() has given the edit its completer.
    void setMenuStyleSheet(const QString &sheet) { _completerMenu->setStyleSheet(sheet); }
};

// The "role" property is what the QLabel[role="hint"] selector matches. It is set before the page
// applies its sheet, so the label needs no extra repolish.
QLabel *hint(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("role", QStringLiteral("hint"));
    label->setWordWrap(true);
    label->setFixedWidth(FIELD_WIDTH);
    return label;
}

// Owns the actions, validator and completer as QObject children, and the icon bindings through a
// member vector.
class FieldrixPage : public QWidget
{
public:
    FieldrixPage()
    {
        // Has to agree with the "#fieldrix-page" selectors in the style sheet.
        setObjectName(QStringLiteral("fieldrix-page"));
        setAttribute(Qt::WA_StyledBackground);
        _status = new QLabel(QStringLiteral("Click a button inside a field, or type into one."));

        auto *form = new QFormLayout;
        form->setHorizontalSpacing(Q_MARGIN_LARGE);
        form->setVerticalSpacing(Q_SPACING_LARGE);
        // Keeps the form from stretching the fields, whose width is fixed anyway; the spare room
        // goes to the stretch beside the form.
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        form->addRow(QStringLiteral("Search"), searchField());
        form->addRow(QString(),
                     hint(QStringLiteral("A leading action, two trailing ones (one checkable) and the "
                                         "clear button, which shows while the field has focus "
                                         "and text.")));
        form->addRow(QStringLiteral("Port"), portField());
        form->addRow(QString(),
                     hint(QStringLiteral("Accepts 1 to 65535: the line at the bottom turns red while "
                                         "the input is not acceptable.")));
        form->addRow(QStringLiteral("Fruit"), fruitField());
        form->addRow(QString(),
                     hint(QStringLiteral("A completer over a word list: type a letter, pick a match "
                                         "with the pointer or with Up, Down and Return.")));

        // `gallery --demo` clicks it: the completion list open, its first row selected.
        auto *demo = new QPressknob(QStringLiteral("Type \"ap\" into Fruit"));
        demo->setObjectName(QStringLiteral("gallery-demo"));
        connect(demo, &QPushButton::clicked, this, [this] {
            // The two letters go in at once, but the Down key waits 200 ms to give the completion
            // list time to open. Passing _fruit as the timer's context cancels the key press if
            // the edit is gone by then.
            typeInto(_fruit, QStringLiteral("ap"));
            QTimer::singleShot(200, _fruit, [this] {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                // sendEvent() delivers at once and does not take ownership, so the event can live
                // on the stack. A posted event would have to be on the heap.
                QApplication::sendEvent(_fruit, &down);
            });
        });
        auto *demoRow = new QHBoxLayout;
        demoRow->addWidget(demo);
        demoRow->addStretch(1);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE, Q_MARGIN_LARGE);
        layout->setSpacing(Q_SPACING_LARGE);
        auto *formRow = new QHBoxLayout;
        formRow->addLayout(form);
        formRow->addStretch(1);
        layout->addLayout(formRow);
        layout->addLayout(demoRow);
        layout->addWidget(_status);
        layout->addStretch(1);

        // The action icons are not part of this: their bindings see to them.
        connect(QTheme::instance(), &QTheme::changed, this, [this] { applyTheme(); });
        applyTheme();
    }

private:
    void report(const QString &text) { _status->setText(text); }

    // An action showing the theme icon of that name, drawn anew when the theme changes.
    varnel::QAction *themedAction(const QString &name, const QString &text)
    {
        // The qualified name is needed because "using namespace varnel" makes a plain QAction
        // ambiguous between Qt's class and the library's. The page is the parent, so the action
        // lives as long as the page.
        auto *action = new varnel::QAction(text, this);
        action->setObjectName(name);
        // The callback keeps a raw pointer to the action. Members are destroyed before QObject
        // deletes the children, so when the page goes, the binding goes before the action it
        // points to.
        auto binding = std::make_unique<NamedIconBinding>(
            action, [action](const QIcon &icon) { action->setIcon(icon); });
        // Done after the callback is in place; the same string serves as icon name and as the
        // action's object name.
        binding->setNamedIcon(name);
        _iconBindings.push_back(std::move(binding));
        return action;
    }

    QFieldrix *searchField()
    {
        auto *edit = new QFieldrix(QStringLiteral("rounded menu"));
        edit->setFixedWidth(FIELD_WIDTH);
        edit->setPlaceholderText(QStringLiteral("Search"));
        edit->setClearButtonEnabled(true);

        varnel::QAction *recent = themedAction(QStringLiteral("history"), QStringLiteral("Recent searches"));
        // The signal belongs to Qt's base class, hence ::QAction here while the variable is a
        // varnel::QAction.
        connect(recent, &::QAction::triggered, this, [this, edit] {
            edit->setText(QStringLiteral("line edit"));
            report(QStringLiteral("Recent search restored"));
        });
        edit->addAction(recent, QLineEdit::LeadingPosition);

        varnel::QAction *copy = themedAction(QStringLiteral("copy"), QStringLiteral("Copy the text"));
        connect(copy, &::QAction::triggered, this,
                [this, edit] { report(QStringLiteral("Copied: ") + edit->text()); });
        varnel::QAction *whole = themedAction(QStringLiteral("checked"), QStringLiteral("Whole words only"));
        // Turns this action into a switch, so its handler listens to toggled(), which carries the
        // new state, rather than to triggered().
        whole->setCheckable(true);
        connect(whole, &::QAction::toggled, this,
                [this](bool on) { report(on ? "Whole words only" : "Any part of a word"); });
        edit->addActions({copy, whole});
        return edit;
    }

    QFieldrix *portField()
    {
        // The alternatives split the range by digit count and leading digits: 1 to 9999, 10000 to
        // 59999, 60000 to 64999, 65000 to 65499, 65500 to 65529, 65530 to 65535. So 65535 matches
        // the last one, while 0, 080 and 65536 match none. QLineEdit does not own its validator,
        // so the page is made its parent.
        auto *validator = new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral(
                "^([1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$")),
            this);
        // Starts with a value outside the range, so the field shows its invalid look from the
        // beginning.
        auto *edit = new QFieldrix(QStringLiteral("70000"), validator);
        edit->setFixedWidth(FIELD_WIDTH);
        edit->setClearButtonEnabled(true);
        // Connected after the starting text is set, so the status line keeps its opening message
        // until the first change. Emptying the field reports "Not a port number", since the
        // pattern needs at least one digit.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            report(edit->hasAcceptableInput() ? QStringLiteral("Port accepted")
                                              : QStringLiteral("Not a port number"));
        });
        return edit;
    }

    QFieldrix *fruitField()
    {
        const QStringList words = {
            QStringLiteral("apple"),     QStringLiteral("apricot"),    QStringLiteral("avocado"),
            QStringLiteral("banana"),    QStringLiteral("blackberry"), QStringLiteral("blueberry"),
            QStringLiteral("cherry"),    QStringLiteral("clementine"), QStringLiteral("date"),
            QStringLiteral("fig"),       QStringLiteral("grape"),      QStringLiteral("grapefruit"),
            QStringLiteral("kiwi"),      QStringLiteral("lemon"),      QStringLiteral("lime"),
            QStringLiteral("mango"),     QStringLiteral("melon"),      QStringLiteral("orange"),
            QStringLiteral("papaya"),    QStringLiteral("peach"),      QStringLiteral("pear"),
            QStringLiteral("pineapple"), QStringLiteral("plum"),       QStringLiteral("raspberry"),
        };
        auto *completer = new QCompleter(words, this);
        // Lets "AP" match as well as "ap". With QCompleter's default prefix matching both find
        // "apple" and "apricot", but not "grape".
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setMaxVisibleItems(6);
        // activated() also has an overload for a model index; qOverload picks the one that carries
        // the chosen text.
        connect(completer, qOverload<const QString &>(&QCompleter::activated), this,
                [this](const QString &text) { report(QStringLiteral("Chosen: ") + text); });

        // Kept in a member because the demo button and applyTheme() both need this edit later.
        _fruit = new StyledFieldrix;
        _fruit->setFixedWidth(FIELD_WIDTH);
        _fruit->setPlaceholderText(QStringLiteral("A fruit"));
        _fruit->setClearButtonEnabled(true);
        _fruit->setCompleter(completer);
        return _fruit;
    }

    // Types as the user would, so that the edit sees its own textEdited().
    static void typeInto(QFieldrix *edit, const QString &text)
    {
        // Focus comes first, as it would for a user. clear() then drops earlier text, so repeated
        // demo clicks do not pile up into "apap".
        edit->setFocus();
        edit->clear();
        for (const QChar c : text) {
            // The edit inserts the event's text, so the key code can stay unknown. "ap" becomes
            // two presses, "a" and then "p", with no key releases.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }

    // Builds the sheet once and sets it twice, on the page and on the separate completion window,
    // so both show the same theme.
    void applyTheme()
    {
        const QString sheet = pageStyleSheet();
        setStyleSheet(sheet);
        _fruit->setMenuStyleSheet(sheet);
    }

    QLabel *_status = nullptr;
    StyledFieldrix *_fruit = nullptr;
    // Holds the bindings for as long as the page lives. Through unique_ptr they keep their
    // addresses when the vector grows.
    std::vector<std::unique_ptr<NamedIconBinding>> _iconBindings;
};

} // namespace

// The new page has no parent; its owner is whoever receives it.
QWidget *createFieldrixPage()
{
    return new FieldrixPage;
}
