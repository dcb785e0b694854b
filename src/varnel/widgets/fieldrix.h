#pragma once

#include "varnel/global.h"
#include "varnel/widgets/completermenu.h"
#include "varnel/widgets/lineeditbutton.h"

#include <QAction>
#include <QColor>
#include <QCompleter>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QPointer>

class QHBoxLayout;
class QValidator;

namespace varnel {

/// The library's single-line text field: a QLineEdit with buttons for actions inside
/// its frame (leading ones at the left, trailing ones at the right), a clear button
/// that shows while the field has focus and text, a line along its bottom edge whose
/// colour tells focus and validity, and a completion menu fed by a QCompleter.
///
/// A click on the clear button is the user's edit, as on Qt's own: the text is cleared
/// undoably, and textEdited() with an empty text follows textChanged(). clear() called
/// by the host emits no textEdited(). While the edit is read-only the clear button
/// shows as before but is disabled, and the text stays.
///
/// Style sheets select it as "varnel--QFieldrix" and set the line's three colours
/// through qproperty- declarations; all three are black until set. Setting a colour
/// does not repaint: the next paint uses it.
///
/// addAction(), addActions(), setClearButtonEnabled(), completer() and setCompleter()
/// shadow QLineEdit's and QWidget's functions of the same names: called through a
/// QFieldrix they reach these, called through a base pointer Qt's. Qt's own clear
/// button and completion never run on a QFieldrix used through its own type.
class VARNEL_EXPORT QFieldrix : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QColor focusedBorderColor READ getFocusedBorderColor WRITE setFocusedBorderColor)
    Q_PROPERTY(QColor invalidBorderColor READ getInvalidBorderColor WRITE setInvalidBorderColor)
    Q_PROPERTY(
        QColor invalidFocusedBorderColor READ getInvalidFocusedBorderColor WRITE setInvalidFocusedBorderColor)
    // Replaces QLineEdit's property, so that qproperty- rules and setProperty() reach
    // this edit's clear button rather than Qt's.
    Q_PROPERTY(bool clearButtonEnabled READ isClearButtonEnabled WRITE setClearButtonEnabled)

public:
    /// Made without a parent. A non-empty `text` and a non-null `validator` (not
    /// owned) are set before any of the edit's own handlers are connected.
    explicit QFieldrix(const QString &text = QString(), QValidator *validator = nullptr);
    ~QFieldrix() override;

    bool isClearButtonEnabled() const;
    /// Stores the flag and recomputes the text margins at once; whether the button
    /// shows changes only at the next focus-in or text change.
    void setClearButtonEnabled(bool enable);

    QColor getFocusedBorderColor() const;
    void setFocusedBorderColor(const QColor &color);
    QColor getInvalidBorderColor() const;
    void setInvalidBorderColor(const QColor &color);
    QColor getInvalidFocusedBorderColor() const;
    void setInvalidFocusedBorderColor(const QColor &color);

    /// Adds the action to the edit's action list and, when it has an icon, a button
    /// for it: at the left for LeadingPosition, at the right for any other position.
    /// An action without an icon gets no button. Null is refused with TypeError. An
    /// action leaving the list (QWidget::removeAction(), its deletion, adding it
    /// again) takes its button with it.
    void addAction(::QAction *action, QLineEdit::ActionPosition position = QLineEdit::TrailingPosition);
    /// addAction() for each, in order; a list holding null is refused with TypeError
    /// before any is added.
    void addActions(const QList<::QAction *> &actions,
                    QLineEdit::ActionPosition position = QLineEdit::TrailingPosition);

    /// The completer set last (not owned), or null.
    QCompleter *completer() const;
    /// Uses the completer's matches for the edit's whole text in the edit's own
    /// completion menu; a row chosen with the pointer makes the completer emit
    /// activated() with the text, then with the index. The completer is neither owned
    /// nor given the edit as its widget. Replacing a completer ends only the previous
    /// completer's connections. Null is refused with TypeError, nothing changed.
    ///
    /// Each edit to a non-empty text refills and shows the menu 50 ms later, from the
    /// text as it is then; a choice made from the menu (Return on a selected row, a
    /// click) or Escape closing it cancels the refills still pending, so the menu stays
    /// closed until the next edit.
    void setCompleter(QCompleter *completer);

protected:
    /// The text margins follow the buttons' size, which the font, the style and a
    /// style sheet decide.
    bool event(QEvent *event) override;
    /// Takes away the button of an action that leaves the edit's action list.
    void actionEvent(QActionEvent *event) override;
    /// The text margins follow a change of the layout direction, as the buttons do;
    /// the clear button is disabled while the edit is read-only.
    void changeEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    /// The completion menu is a window of its own: it goes when the edit is hidden
    /// (its window closed, say), and the refills still pending are dropped.
    void hideEvent(QHideEvent *event) override;
    /// Escape, Return, Up and Down drive an open completion menu; the rest, and these
    /// when they do not concern the menu, go to the line edit. Closing the menu with
    /// Escape or Return drops the refills that earlier keystrokes have scheduled.
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Internal: reached by derived classes and tests.
    void _textChanged(const QString &text);
    void _textEdited(const QString &text);
    void _showCompleterMenu();
    void _adjustTextMargins();

    bool _clearButtonEnabled = false;
    QPointer<QCompleter> _completer;
    /// Owned: deleted with the edit.
    QPointer<CompleterMenu> _completerMenu;
    QList<LineEditButton *> _leftButtons;
    QList<LineEditButton *> _rightButtons;
    QColor _focusedBorderColor;
    QColor _invalidBorderColor;
    QColor _invalidFocusedBorderColor;
    ClearButton *_clearButton = nullptr;
    QHBoxLayout *_hBox = nullptr;

private:
    // The clear button's click: the user's edit, unlike clear() called by the host.
    void _clearButtonClicked();
    // Removes the buttons standing for `action`, and those whose action is gone.
    void _removeButtons(const ::QAction *action);
    // The refills that keystrokes have scheduled so far will do nothing when they run.
    void _dropPendingRefills();

    QList<QMetaObject::Connection> _completerConnections;
    // Whether _adjustTextMargins() has set the text margins.
    bool _textMarginsAdjusted = false;
    // Counts the times the user closed the menu; a refill scheduled before runs only
    // while it is unchanged.
    quint64 _refillGeneration = 0;
};

} // namespace varnel
