#pragma once

#include "varnel/global.h"
#include "varnel/widgets/clipcaption.h"

#include <QColor>
#include <QLabel>
#include <QStringList>
#include <QVariant>

namespace varnel {

/// A breadcrumb trail: a word-wrapping rich-text label that shows its crumbs as
/// underlined links separated by small right-pointing triangles. Each crumb is a
/// text and a value the host attaches; activating a crumb's link emits
/// crumbClicked() with both, exactly as they were given.
///
/// Crumb texts are inserted as rich text, unescaped: markup in them is rendered.
/// Links and separators take the colour textColor, which the application style
/// sheet sets with `varnel--QTrailtag { qproperty-textColor: ... }`. The label has
/// no parent until a layout or the host gives it one.
class VARNEL_EXPORT QTrailtag : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)

public:
    /// Throws ValueError when the two lists differ in length.
    QTrailtag(const QStringList &texts, const QVariantList &userData);
    ~QTrailtag() override;

    /// Replaces all crumbs. Throws ValueError, changing nothing, when the two lists
    /// differ in length.
    void set(const QStringList &texts, const QVariantList &userData);

    /// The colour of the links and separators; black at first.
    QColor getTextColor() const;
    /// Rebuilds the text on every call, also with the colour already set. The
    /// colour is written without its alpha.
    void setTextColor(const QColor &textColor);

Q_SIGNALS:
    void crumbClicked(const QString &text, const QVariant &userData);

private:
    void _activate(const QString &link);
    QString _buildHtml() const;

    QStringList _texts;
    QVariantList _userData;
    QColor _color;
};

} // namespace varnel
