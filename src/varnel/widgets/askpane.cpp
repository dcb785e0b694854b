#include "varnel/widgets/askpane.h"

#include "varnel/platform.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/layout.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>
#include <QVBoxLayout>

#include <memory>

namespace varnel {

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
    BaseAskpane dialog(title, validator);
    if (!text.isNull())
        dialog.edit->setText(text);
    if (dialog.exec() == QModernDialog::Accepted)
        return {dialog.edit->text(), true};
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
    BaseAskpane dialog(title, validator.get());
    validator.release()->setParent(&dialog);
    if (value)
        dialog.edit->setText(QString::number(*value));
    if (dialog.exec() != QModernDialog::Accepted)
        return {std::nullopt, false};
    bool ok = false;
    const int number = QLocale::c().toInt(dialog.edit->text().trimmed(), &ok);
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
    BaseAskpane dialog(title, validator.get());
    validator.release()->setParent(&dialog);
    if (value)
        dialog.edit->setText(floatText(*value));
    if (dialog.exec() != QModernDialog::Accepted)
        return {value, false};
    bool ok = false;
    const double number = QLocale::c().toDouble(dialog.edit->text().trimmed(), &ok);
    if (!ok)
        return {std::nullopt, false};
    return {number, true};
}

} // namespace varnel
