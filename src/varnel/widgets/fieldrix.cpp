#include "varnel/widgets/fieldrix.h"

#include "varnel/errors.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/stylesheetproperties_p.h"

#include <QActionEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace varnel {

namespace {

// Pause between a keystroke and the refill of the completion menu.
constexpr int COMPLETION_DELAY_MS = 50;

} // namespace

QFieldrix::QFieldrix(const QString &text, QValidator *validator)
    : QLineEdit()
{
    if (validator)
        setValidator(validator);
    // Before any handler below is connected: the initial text runs none of them.
    if (!text.isEmpty())
        setText(text);

    _completerMenu = new CompleterMenu;
    connect(_completerMenu, &CompleterMenu::activated, this, [this](const QString &chosen) {
        _dropPendingRefills();
        setText(chosen);
    });

    setProperty("transparent", true);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    _focusedBorderColor = QColor(0, 0, 0);
    _invalidBorderColor = QColor(0, 0, 0);
    _invalidFocusedBorderColor = QColor(0, 0, 0);
    const auto black = [] { return QVariant(QColor(0, 0, 0)); };
    new StyleSheetProperties(
        this,
        {{"focusedBorderColor", black}, {"invalidBorderColor", black}, {"invalidFocusedBorderColor", black}});

    _clearButton = new ClearButton(QIcon());
    _clearButton->_setGlyph(QStringLiteral("closeSmall"));
    _clearButton->hide();

    _hBox = QHBox(QList<QWidget *>(), QBoxMargins(Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM, 0),
                  Q_SPACING_EXTREME_SMALL);
    _hBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _hBox->addWidget(_clearButton, 0, Qt::AlignRight);
    setLayout(_hBox);

    connect(_clearButton, &QAbstractButton::clicked, this, &QFieldrix::_clearButtonClicked);
    connect(this, &QLineEdit::textChanged, this, &QFieldrix::_textChanged);
    connect(this, &QLineEdit::textEdited, this, &QFieldrix::_textEdited);
    // The text margins stay Qt's until the first setClearButtonEnabled() or button.
}

QFieldrix::~QFieldrix()
{
    delete _completerMenu;
}

bool QFieldrix::isClearButtonEnabled() const
{
    return _clearButtonEnabled;
}

void QFieldrix::setClearButtonEnabled(bool enable)
{
    _clearButtonEnabled = enable;
    _adjustTextMargins();
}

QColor QFieldrix::getFocusedBorderColor() const
{
    return _focusedBorderColor;
}

void QFieldrix::setFocusedBorderColor(const QColor &color)
{
    _focusedBorderColor = color;
    StyleSheetProperties::written(this, "focusedBorderColor");
}

QColor QFieldrix::getInvalidBorderColor() const
{
    return _invalidBorderColor;
}

void QFieldrix::setInvalidBorderColor(const QColor &color)
{
    _invalidBorderColor = color;
    StyleSheetProperties::written(this, "invalidBorderColor");
}

QColor QFieldrix::getInvalidFocusedBorderColor() const
{
    return _invalidFocusedBorderColor;
}

void QFieldrix::setInvalidFocusedBorderColor(const QColor &color)
{
    _invalidFocusedBorderColor = color;
    StyleSheetProperties::written(this, "invalidFocusedBorderColor");
}

void QFieldrix::addAction(::QAction *action, QLineEdit::ActionPosition position)
{
    if (!action)
        throw TypeError(QStringLiteral("`action` must be an action, not null"));
    // The widget's plain list: Qt's line edit draws nothing for it.
    QWidget::addAction(action);
    if (action->icon().isNull())
        return;

    auto *button = new LineEditButton(action->icon(), action->objectName());
    button->setAction(action);
    if (position == QLineEdit::LeadingPosition) {
        _hBox->insertWidget(int(_leftButtons.size()), button, 0, Qt::AlignLeading);
        if (_leftButtons.isEmpty())
            _hBox->insertStretch(1, 1);
        _leftButtons.append(button);
    } else {
        _rightButtons.append(button);
        _hBox->addWidget(button, 0, Qt::AlignRight);
    }
    _adjustTextMargins();
}

void QFieldrix::addActions(const QList<::QAction *> &actions, QLineEdit::ActionPosition position)
{
    if (std::any_of(actions.begin(), actions.end(), [](const ::QAction *action) { return !action; }))
        throw TypeError(QStringLiteral("`actions` must not hold a null action"));
    for (::QAction *action : actions)
        addAction(action, position);
}

QCompleter *QFieldrix::completer() const
{
    return _completer;
}

void QFieldrix::setCompleter(QCompleter *completer)
{
    if (!completer)
        throw TypeError(QStringLiteral("`completer` must be a completer, not null"));
    // Only the previous completer's connections go: the edit's own handler that sets
    // the chosen text stays, so a click keeps working after a replacement.
    for (const QMetaObject::Connection &connection : std::as_const(_completerConnections))
        disconnect(connection);
    _completerConnections.clear();

    _completer = completer;
    _completerConnections.append(connect(_completerMenu, &CompleterMenu::activated, completer,
                                         qOverload<const QString &>(&QCompleter::activated)));
    _completerConnections.append(
        connect(_completerMenu, &CompleterMenu::indexActivated, this, [this](const QModelIndex &index) {
            if (_completer)
                Q_EMIT _completer->activated(index);
        }));
}

void QFieldrix::actionEvent(QActionEvent *event)
{
    QLineEdit::actionEvent(event);
    if (event->type() == QEvent::ActionRemoved)
        _removeButtons(event->action());
}

void QFieldrix::_removeButtons(const ::QAction *action)
{
    bool removed = false;
    for (QList<LineEditButton *> *side : {&_leftButtons, &_rightButtons}) {
        for (qsizetype i = side->size() - 1; i >= 0; --i) {
            LineEditButton *button = side->at(i);
            // Checked by address: an action being destroyed is still named here.
            if (button->action() && button->action() != action)
                continue;
            side->removeAt(i);
            _hBox->removeWidget(button);
            disconnect(button, nullptr, action, nullptr);
            disconnect(action, nullptr, button, nullptr);
            button->hide();
            // The action may be removed from inside the button's own click.
            button->deleteLater();
            removed = true;
        }
    }
    if (!removed)
        return;
    if (_leftButtons.isEmpty()) {
        // The stretch that followed the leading buttons.
        for (int i = 0; i < _hBox->count(); ++i) {
            if (_hBox->itemAt(i)->spacerItem()) {
                delete _hBox->takeAt(i);
                break;
            }
        }
    }
    _adjustTextMargins();
}

bool QFieldrix::event(QEvent *event)
{
    const bool result = QLineEdit::event(event);
    // A button's size changed (Qt lays the buttons out again on this request): the
    // text keeps clear of them.
    if (event->type() == QEvent::LayoutRequest && _textMarginsAdjusted)
        _adjustTextMargins();
    return result;
}

void QFieldrix::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // Until the edit has set margins of its own they are Qt's, the same on both sides.
    if (event->type() == QEvent::LayoutDirectionChange && _textMarginsAdjusted)
        _adjustTextMargins();
    // Sent by setReadOnly(), whichever way it is reached (the property too). As on
    // Qt's own clear button: still shown, but inert while the text cannot be edited.
    if (event->type() == QEvent::ReadOnlyChange)
        _clearButton->setEnabled(!isReadOnly());
}

void QFieldrix::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    _clearButton->hide();
}

void QFieldrix::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    _clearButton->setVisible(!text().isEmpty() && isClearButtonEnabled());
}

void QFieldrix::hideEvent(QHideEvent *event)
{
    QLineEdit::hideEvent(event);
    _dropPendingRefills();
    if (_completerMenu)
        _completerMenu->hide();
}

void QFieldrix::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool menuUp = _completerMenu && _completerMenu->isVisible();
    if (menuUp && key == Qt::Key_Escape) {
        _dropPendingRefills();
        _completerMenu->hide();
        event->accept();
        return;
    }
    if (menuUp && key == Qt::Key_Return) {
        const QString chosen = _completerMenu->selectedItem();
        if (!chosen.isEmpty()) {
            _dropPendingRefills();
            setText(chosen);
            _completerMenu->hide();
            event->accept();
            return;
        }
    }
    if (menuUp && (key == Qt::Key_Up || key == Qt::Key_Down))
        _completerMenu->_view->keyPressEvent(event);
    QLineEdit::keyPressEvent(event);
}

void QFieldrix::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);

    QPainter painter(this);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen;
    pen.setWidth(Q_BORDER_LINE_WIDTH);
    const QRect line = contentsRect().adjusted(Q_BORDER_TIP_RADIUS, 0, -Q_BORDER_TIP_RADIUS, 0);

    const bool focused = hasFocus();
    const bool acceptable = hasAcceptableInput();
    if (focused) {
        pen.setColor(acceptable ? getFocusedBorderColor() : getInvalidFocusedBorderColor());
        painter.setPen(pen);
    } else if (!acceptable) {
        pen.setColor(getInvalidBorderColor());
        painter.setPen(pen);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawLine(line.bottomLeft(), line.bottomRight());
    painter.restore();
}

void QFieldrix::_clearButtonClicked()
{
    if (text().isEmpty() || isReadOnly())
        return;
    // As Qt's own clear button: an undoable clear, then textEdited() after textChanged().
    clear();
    Q_EMIT textEdited(QString());
}

void QFieldrix::_textChanged(const QString &text)
{
    _clearButton->setVisible(!text.isEmpty() && hasFocus() && isClearButtonEnabled());
}

void QFieldrix::_textEdited(const QString &)
{
    if (!completer())
        return;
    if (!text().isEmpty()) {
        // Every keystroke gets its own call, which reads the text as it is by then,
        // unless the user has closed the menu in the meantime: a refill left over from
        // before a choice or an Escape would open the menu again unasked.
        const quint64 generation = _refillGeneration;
        QTimer::singleShot(COMPLETION_DELAY_MS, this, [this, generation] {
            if (generation == _refillGeneration)
                _showCompleterMenu();
        });
        return;
    }
    _completerMenu->hide();
}

void QFieldrix::_showCompleterMenu()
{
    QCompleter *completer = this->completer();
    if (!completer || text().isEmpty() || !_completerMenu)
        return;
    // Reached from a timer: nothing may escape to the event loop.
    try {
        completer->setCompletionPrefix(text());
        const bool changed
            = _completerMenu->setCompletion(completer->completionModel(), completer->completionColumn());
        _completerMenu->setMaxVisibleItems(completer->maxVisibleItems());
        if (!changed)
            return;
        if (!_completerMenu->items().isEmpty()) {
            _completerMenu->setMinimumWidth(width());
            _completerMenu->show(mapToGlobal(rect().bottomLeft()));
        } else {
            _completerMenu->hide();
        }
    } catch (const std::exception &error) {
        qWarning("varnel: showing completions failed: %s", error.what());
    }
}

void QFieldrix::_dropPendingRefills()
{
    ++_refillGeneration;
}

void QFieldrix::_adjustTextMargins()
{
    const int w = _clearButton->sizeHint().width();
    const int s = _hBox->spacing();
    const qsizetype left = _leftButtons.size();
    const qsizetype right = _rightButtons.size() + (isClearButtonEnabled() ? 1 : 0);
    const QMargins box = _hBox->contentsMargins();
    const QMargins text = textMargins();
    const int leading = int(left * w + std::max<qsizetype>(left - 1, 0) * s + box.left());
    const int trailing = int(right * w + std::max<qsizetype>(right - 1, 0) * s + box.right());
    // The box mirrors its buttons under right to left, but QLineEdit's text margins
    // stay on the sides they are given for.
    const bool rtl = isRightToLeft();
    setTextMargins(rtl ? trailing : leading, text.top(), rtl ? leading : trailing, text.bottom());
    _textMarginsAdjusted = true;
}

} // namespace varnel
