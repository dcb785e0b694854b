#include "varnel/widgets/askpane.h"

#include "varnel/platform.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/layout.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>
#include <QtNumeric>

#include <algorithm>
#include <memory>
#include <optional>

namespace varnel {

namespace {

bool sameNumber(double a, double b)
{
    return a == b || (qIsNaN(a) && qIsNaN(b));
}

// How the number dialogs read their text: as the C locale writes numbers, which is
// how the dialogs write them, and as the user's locale does ("1,5" under de_DE,
// Arabic-Indic digits under ar_EG). Text that the two read as different numbers
// ("1.000" or "1,000" under a locale with a decimal comma) is read as neither:
// guessing would return a number the user did not mean. The text the dialog wrote
// itself is read as written.
class NumberReading
{
public:
    explicit NumberReading(const QString &written)
        : _written(written)
    {
        if (QLocale() != QLocale::c())
            _locales.append(QLocale());
    }

    /// C first.
    const QList<QLocale> &locales() const { return _locales; }

    bool isWritten(const QString &text) const { return !_written.isNull() && text == _written; }

    bool ambiguous(const QString &text) const
    {
        if (isWritten(text))
            return false;
        std::optional<double> first;
        for (const QLocale &locale : _locales) {
            bool ok = false;
            const double value = locale.toDouble(text, &ok);
            if (!ok)
                continue;
            if (first && !sameNumber(*first, value))
                return true;
            first = value;
        }
        return false;
    }

    /// The locale to read `text` in: the first that reads it as a number, unless it
    /// is ambiguous.
    std::optional<QLocale> localeOf(const QString &text) const
    {
        if (isWritten(text))
            return QLocale::c();
        if (ambiguous(text))
            return std::nullopt;
        for (const QLocale &locale : _locales) {
            bool ok = false;
            locale.toDouble(text, &ok);
            if (ok)
                return locale;
        }
        return std::nullopt;
    }

private:
    QList<QLocale> _locales {QLocale::c()};
    QString _written;
};

QValidator::State validateCopy(const QValidator &validator, const QString &input, int pos)
{
    QString copy = input;
    return validator.validate(copy, pos);
}

// The validators keep Qt's C-locale type, range and locale() for the caller to read,
// take the user's form of a number too, and never rewrite the text: on Return Qt's
// fixup would drop the comma of "1,5" as a C group separator and accept 15.
class NumberDoubleValidator : public QDoubleValidator
{
public:
    NumberDoubleValidator(double bottom, double top, int decimals, const NumberReading &reading)
        : QDoubleValidator(bottom, top, decimals)
        , _reading(reading)
    {
        setNotation(StandardNotation);
        setLocale(QLocale::c());
    }

    State validate(QString &input, int &pos) const override
    {
        if (_reading.isWritten(input))
            return QDoubleValidator::validate(input, pos);
        State state = Invalid;
        for (const QLocale &locale : _reading.locales()) {
            QDoubleValidator inLocale(bottom(), top(), decimals());
            inLocale.setNotation(notation());
            inLocale.setLocale(locale);
            state = std::max(state, validateCopy(inLocale, input, pos));
        }
        return _reading.ambiguous(input) ? std::min(state, Intermediate) : state;
    }

    void fixup(QString &) const override { }

private:
    NumberReading _reading;
};

class NumberIntValidator : public QIntValidator
{
public:
    NumberIntValidator(int bottom, int top, const NumberReading &reading)
        : QIntValidator(bottom, top)
        , _reading(reading)
    {
        setLocale(QLocale::c());
    }

    State validate(QString &input, int &pos) const override
    {
        if (_reading.isWritten(input))
            return QIntValidator::validate(input, pos);
        State state = Invalid;
        for (const QLocale &locale : _reading.locales()) {
            QIntValidator inLocale(bottom(), top());
            inLocale.setLocale(locale);
            state = std::max(state, validateCopy(inLocale, input, pos));
            // A decimal separator stays in the text, which then waits, rather than
            // being refused as a key: "1.5" would become 15.
            QDoubleValidator asNumber;
            asNumber.setBottom(bottom());
            asNumber.setTop(top());
            asNumber.setNotation(QDoubleValidator::StandardNotation);
            asNumber.setLocale(locale);
            state = std::max(state, std::min(validateCopy(asNumber, input, pos), Intermediate));
        }
        return _reading.ambiguous(input) ? std::min(state, Intermediate) : state;
    }

    void fixup(QString &) const override { }

private:
    NumberReading _reading;
};

// A dialog of the class functions lives on the heap and is watched: a host may
// delete it (or call deleteLater()) while it runs, which leaves it rejected.
class RunningAskpane
{
public:
    RunningAskpane(const QString &title, QValidator *validator)
        : _dialog(new BaseAskpane(title, validator))
    { }
    ~RunningAskpane() { delete _dialog.data(); }
    RunningAskpane(const RunningAskpane &) = delete;
    RunningAskpane &operator=(const RunningAskpane &) = delete;

    BaseAskpane *operator->() const { return _dialog.data(); }
    BaseAskpane *get() const { return _dialog.data(); }

    /// Runs the dialog; true only when it was accepted and still exists.
    bool exec()
    {
        const int result = _dialog->exec();
        return _dialog && result == QModernDialog::Accepted;
    }

private:
    QPointer<BaseAskpane> _dialog;
};

} // namespace

BaseAskpane::BaseAskpane(const QString &text, QValidator *validator)
    : QModernDialog()
{
    if (!text.isEmpty())
        setWindowTitle(text);
    edit = new QFieldrix();
    if (validator)
        edit->setValidator(validator);
    connect(edit, &QLineEdit::returnPressed, this, &BaseAskpane::accept);
    setLayout(QVBox(edit, QBoxMargins(Q_PADDING_LARGE, Q_PADDING_MEDIUM, Q_PADDING_LARGE, Q_PADDING_LARGE)));
    setModal(true);
}

BaseAskpane::~BaseAskpane() = default;

void BaseAskpane::accept()
{
    if (!edit->text().isEmpty())
        QModernDialog::accept();
}

int BaseAskpane::exec()
{
    setWindowButtonVisible(WindowButton::Close, false);
    setWindowButtonVisible(WindowButton::Minimize, false);
    setWindowButtonVisible(WindowButton::Maximize, false);
    return QModernDialog::exec();
}

std::pair<QString, bool> QAskpane::getText(QWidget *parent, const QString &title, const QString &text,
                                           QValidator *validator)
{
    Q_UNUSED(parent);
    RunningAskpane dialog(title, validator);
    if (!text.isNull())
        dialog->edit->setText(text);
    if (dialog.exec())
        return {dialog->edit->text(), true};
    return {QString(), false};
}

std::pair<std::optional<int>, bool> QAskpane::getInt(QWidget *parent, const QString &title,
                                                     std::optional<int> value, int min_, int max_)
{
    Q_UNUSED(parent);
    const QString written = value ? QString::number(*value) : QString();
    const NumberReading reading(written);
    // The dialog's own: a validator that goes with the caller's window while the
    // dialog still runs would let any number through.
    auto validator = std::make_unique<NumberIntValidator>(min_, max_, reading);
    RunningAskpane dialog(title, validator.get());
    validator.release()->setParent(dialog.get());
    if (value)
        dialog->edit->setText(written);
    if (!dialog.exec())
        return {std::nullopt, false};
    const QString text = dialog->edit->text().trimmed();
    const std::optional<QLocale> locale = reading.localeOf(text);
    bool ok = false;
    const int number = locale ? locale->toInt(text, &ok) : 0;
    if (!ok)
        return {std::nullopt, false};
    return {number, true};
}

std::pair<std::optional<double>, bool> QAskpane::getDouble(QWidget *parent, const QString &title,
                                                           std::optional<double> value, double min_,
                                                           double max_, int decimals)
{
    Q_UNUSED(parent);
    const QString written = value ? floatText(*value) : QString();
    const NumberReading reading(written);
    auto validator = std::make_unique<NumberDoubleValidator>(min_, max_, decimals, reading);
    RunningAskpane dialog(title, validator.get());
    validator.release()->setParent(dialog.get());
    if (value)
        dialog->edit->setText(written);
    if (!dialog.exec())
        return {value, false};
    const QString text = dialog->edit->text().trimmed();
    const std::optional<QLocale> locale = reading.localeOf(text);
    bool ok = false;
    const double number = locale ? locale->toDouble(text, &ok) : 0;
    if (!ok)
        return {std::nullopt, false};
    return {number, true};
}

} // namespace varnel
