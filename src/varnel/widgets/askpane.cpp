#include "varnel/widgets/askpane.h"

#include "varnel/platform.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/layout.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace varnel {

namespace {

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
    // The dialog's own: a validator that goes with the caller's window while the
    // dialog still runs would let any number through.
    auto validator = std::make_unique<QIntValidator>(min_, max_);
    validator->setLocale(QLocale::c());
    RunningAskpane dialog(title, validator.get());
    validator.release()->setParent(dialog.get());
    if (value)
        dialog->edit->setText(QString::number(*value));
    if (!dialog.exec())
        return {std::nullopt, false};
    bool ok = false;
    const int number = QLocale::c().toInt(dialog->edit->text().trimmed(), &ok);
    if (!ok)
        return {std::nullopt, false};
    return {number, true};
}

std::pair<std::optional<double>, bool> QAskpane::getDouble(QWidget *parent, const QString &title,
                                                           std::optional<double> value, double min_,
                                                           double max_, int decimals)
{
    Q_UNUSED(parent);
    auto validator = std::make_unique<QDoubleValidator>(min_, max_, decimals);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    RunningAskpane dialog(title, validator.get());
    validator.release()->setParent(dialog.get());
    if (value)
        dialog->edit->setText(floatText(*value));
    if (!dialog.exec())
        return {value, false};
    bool ok = false;
    const double number = QLocale::c().toDouble(dialog->edit->text().trimmed(), &ok);
    if (!ok)
        return {std::nullopt, false};
    return {number, true};
}

} // namespace varnel
