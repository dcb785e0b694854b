#pragma once

#include "varnel/global.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace varnel {

/// The colours of the code editor family, as colour texts that QColor parses
/// ("#RRGGBB", or "#AARRGGBB" with the alpha first). Texts are kept as given.
///
/// A scheme is an immutable value: build it from a QCodeScheme::Colors (whose
/// members default to the light preset) and compare it by value. Derived records
/// (the diff viewer's scheme) add fields of their own; widgets keep the scheme
/// they are given through clone(), so a derived record is never sliced.
class VARNEL_EXPORT QCodeScheme
{
public:
    /// The fields, for building a scheme with designated initializers:
    /// `QCodeScheme({.backgroundColor = "#202020", .normalColor = "#e0e0e0"})`.
    struct Colors
    {
        QString backgroundColor = QStringLiteral("#ffffff");
        QString normalColor = QStringLiteral("#1f1f1f");
        QString caretLineColor = QStringLiteral("#f2f4f8");
        QString borderColor = QStringLiteral("#e3e3e3");
        QString sideAreaBackgroundColor = QStringLiteral("#ffffff");
        QString sideAreaForegroundColor = QStringLiteral("#6e7781");
        QString matchedColor = QStringLiteral("#2f7ff0");
        QString selectionColor = QStringLiteral("#cfe3ff");
        QString commentColor = QStringLiteral("#6a737d");
        QString stringColor = QStringLiteral("#0a7f3f");
        QString numberColor = QStringLiteral("#b35900");
        QString builtinColor = QStringLiteral("#8250df");
        QString keywordColor = QStringLiteral("#cf222e");
        QString definitionColor = QStringLiteral("#0550ae");
        QString instanceColor = QStringLiteral("#953800");

        bool operator==(const Colors &other) const = default;
    };

    QCodeScheme() = default;
    explicit QCodeScheme(Colors colors);
    virtual ~QCodeScheme();

    QCodeScheme(const QCodeScheme &) = default;
    QCodeScheme &operator=(const QCodeScheme &) = delete;

    const Colors &colors() const { return _colors; }

    const QString &backgroundColor() const { return _colors.backgroundColor; }
    const QString &normalColor() const { return _colors.normalColor; }
    const QString &caretLineColor() const { return _colors.caretLineColor; }
    const QString &borderColor() const { return _colors.borderColor; }
    const QString &sideAreaBackgroundColor() const { return _colors.sideAreaBackgroundColor; }
    const QString &sideAreaForegroundColor() const { return _colors.sideAreaForegroundColor; }
    const QString &matchedColor() const { return _colors.matchedColor; }
    const QString &selectionColor() const { return _colors.selectionColor; }
    const QString &commentColor() const { return _colors.commentColor; }
    const QString &stringColor() const { return _colors.stringColor; }
    const QString &numberColor() const { return _colors.numberColor; }
    const QString &builtinColor() const { return _colors.builtinColor; }
    const QString &keywordColor() const { return _colors.keywordColor; }
    const QString &definitionColor() const { return _colors.definitionColor; }
    const QString &instanceColor() const { return _colors.instanceColor; }

    /// Every field as (name, colour text), in declaration order; derived records
    /// append their own fields after these.
    virtual QList<std::pair<QString, QString>> fields() const;
    /// The field names, in the order of fields().
    QStringList fieldNames() const;
    /// The colour text of the field of that name, or a null string when the record
    /// has no such field.
    QString field(QStringView name) const;

    /// A copy of the same dynamic type.
    virtual std::unique_ptr<QCodeScheme> clone() const;

    /// Equal when both records are of the same type and every field is equal.
    friend bool operator==(const QCodeScheme &a, const QCodeScheme &b) { return a.equals(b); }

protected:
    /// Same dynamic type, then field by field; derived records compare their own
    /// fields after calling this.
    virtual bool equals(const QCodeScheme &other) const;

private:
    Colors _colors;
};

/// A scheme held by a widget: shared, never changed, of any derived type.
using QCodeSchemePtr = std::shared_ptr<const QCodeScheme>;

VARNEL_EXPORT size_t qHash(const QCodeScheme &scheme, size_t seed = 0) noexcept;

/// The light and the dark preset.
VARNEL_EXPORT const QCodeScheme &codeLightScheme();
VARNEL_EXPORT const QCodeScheme &codeDarkScheme();

inline const QCodeScheme &Q_CODE_LIGHT = codeLightScheme();
inline const QCodeScheme &Q_CODE_DARK = codeDarkScheme();

} // namespace varnel
