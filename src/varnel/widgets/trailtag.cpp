/*
 * Shows a list of crumbs as links in one label and reports which one was activated. The crumbs are
 * held in two parallel lists, and each link carries only its crumb's index. An activated link
 * comes back through the label's linkActivated signal to _activate(), which uses that index to
 * look up both lists. A change of crumbs or colour rebuilds the whole HTML.
 */
#include "varnel/widgets/trailtag.h"

#include "varnel/errors.h"
#include "varnel/widgets/stylesheetproperties_p.h"

#include <QRegularExpression>

namespace varnel {

namespace {

void requireSameLength(const QStringList &texts, const QVariantList &userData)
{
    if (texts.size() != userData.size())
        throw ValueError(QStringLiteral("texts and userData must have the same length"));
}

} // namespace

QTrailtag::QTrailtag(const QStringList &texts, const QVariantList &userData)
    : QLabel()
    , _color(Qt::black)
{
    requireSameLength(texts, userData);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(this, &QLabel::linkActivated, this, &QTrailtag::_activate);
    set(texts, userData);
    new StyleSheetProperties(this, {{"textColor", [] { return QVariant(QColor(Qt::black)); }}});
}

QTrailtag::~QTrailtag() = default;

void QTrailtag::set(const QStringList &texts, const QVariantList &userData)
{
    // Checked before either list is assigned, so a throw leaves the old crumbs and text in place.
    // _activate() relies on equal lengths: it checks the index against _texts alone.
    requireSameLength(texts, userData);
    _texts = texts;
    _userData = userData;
    setText(_buildHtml());
}

QColor QTrailtag::getTextColor() const
{
    return _color;
}

void QTrailtag::setTextColor(const QColor &textColor)
{
    _color = textColor;
    StyleSheetProperties::written(this, "textColor");
    setText(_buildHtml());
}

QString QTrailtag::_buildHtml() const
{
    const QString color = _color.name(QColor::HexRgb);
    QStringList links;
    links.reserve(_texts.size());
    // Two crumbs get the links "#0" and "#1", so crumbs with equal texts stay distinct.
    for (qsizetype i = 0; i < _texts.size(); ++i) {
        links << QStringLiteral("<a style='color:") + color
                + QStringLiteral(";text-decoration:underline;outline:none;' href=\"#") + QString::number(i)
                + QStringLiteral("\"> ") + _texts.at(i) + QStringLiteral(" </a>");
    }
    const QString separator
        = QStringLiteral("<span style='color:") + color + QStringLiteral("'> &#9656; </span>");
    return links.join(separator);
}

void QTrailtag::_activate(const QString &link)
{
    // Reached from the label's link signal, so a bad link (only markup inside a
    // crumb text can carry one) is reported and ignored, never thrown.
    static const QRegularExpression prefix(QStringLiteral("^#[0-9]"));
    static const QRegularExpression whole(QStringLiteral("^#([0-9]+)$"));
    if (!prefix.match(link).hasMatch()) {
        qWarning("varnel: hyperlink format error: %s", qUtf8Printable(link));
        return;
    }
    bool ok = false;
    const QRegularExpressionMatch match = whole.match(link);
    // ok stays false when nothing matched, as with "#2x", and becomes false when the digits
    // overflow. With three crumbs, "#7" parses but fails the range check.
    const qsizetype index = match.hasMatch() ? match.captured(1).toLongLong(&ok) : -1;
    if (!ok || index >= _texts.size()) {
        qWarning("varnel: breadcrumb link names no crumb: %s", qUtf8Printable(link));
        return;
    }
    Q_EMIT crumbClicked(_texts.at(index), _userData.at(index));
}

} // namespace varnel
