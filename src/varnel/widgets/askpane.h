#pragma once

#include "varnel/global.h"
#include "varnel/widgets/modernwindow.h"

#include <QString>

#include <optional>
#include <utility>

class QValidator;

namespace varnel {

class QFieldrix;

/// A frameless modal dialog whose only content is one line edit (`edit`). Return in
/// the edit accepts the dialog while it holds some text (and, with a validator,
/// acceptable text, as Qt's line edit decides); Escape rejects it.
class VARNEL_EXPORT BaseAskpane : public QModernDialog
{
    Q_OBJECT

public:
    /// A non-empty `text` becomes the window title. The validator is handed to the
    /// edit and not owned.
    explicit BaseAskpane(const QString &text = QString(), QValidator *validator = nullptr);
    ~BaseAskpane() override;

    /// The dialog's edit, whose text is the answer.
    QFieldrix *edit = nullptr;

    /// Accepts only while the edit holds a non-empty text; the validator is not asked.
    void accept() override;
    /// Hides the title bar's Close, Minimize and Maximize buttons, then runs Qt's
    /// modal loop and returns its dialog code.
    int exec() override;
};

/// Modal one-line input in one call. Each function builds a BaseAskpane without
/// parent, runs it and returns the answer with whether the dialog was accepted.
/// `parent` does not parent the dialog; the validators of the integer and
/// floating-point dialogs belong to the dialog, so that the range holds whatever
/// happens to `parent` while the dialog runs. A host may delete the running dialog
/// (at once or with deleteLater(), as on shutting down): the call then returns as
/// for a rejected dialog.
///
/// Numbers are written into the edit in the C locale. The number dialogs read text
/// as the C locale writes numbers and as the user's locale (QLocale()) does: "1.5"
/// everywhere, "1,5" also under de_DE, Arabic-Indic digits under ar_EG. Text that the
/// two read as different numbers ("1.000" and "1,000" under de_DE) waits on Return
/// like an unfinished entry, and Return never rewrites the text: the answer is the
/// number the edit shows, or none. The text the dialog wrote itself reads as
/// written. The validators are a QIntValidator and a QDoubleValidator in the C
/// locale as far as their getters tell.
class VARNEL_EXPORT QAskpane
{
public:
    QAskpane() = delete;

    /// The edit starts with `text` unless it is null; `validator` is not owned.
    /// Accepted: the edit's text as it stands, and true; otherwise a null text and false.
    static std::pair<QString, bool> getText(QWidget *parent, const QString &title,
                                            const QString &text = QString(), QValidator *validator = nullptr);

    /// A QIntValidator for [min_, max_]; the edit starts with `value` when given. A
    /// decimal separator typed stays in the text, which then waits on Return, so that
    /// "1.5" never becomes 15. Accepted: the number and true, or nothing and false
    /// when the text is not an integer; otherwise nothing and false.
    static std::pair<std::optional<int>, bool> getInt(QWidget *parent, const QString &title,
                                                      std::optional<int> value = std::nullopt,
                                                      int min_ = -2147483647 - 1, int max_ = 2147483647);

    /// A QDoubleValidator for [min_, max_] with `decimals` and standard notation; the
    /// edit starts with floatText() of `value` when given ("3.0"). Accepted: the
    /// number and true, or nothing and false when the text is not a number;
    /// otherwise `value` and false.
    static std::pair<std::optional<double>, bool> getDouble(QWidget *parent, const QString &title,
                                                            std::optional<double> value = std::nullopt,
                                                            double min_ = -1e100, double max_ = 1e100,
                                                            int decimals = 2);
};

} // namespace varnel
