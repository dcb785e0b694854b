// The library's own glyphs, drawn in the colour of what they stand on in the widget
// that shows them.

#include "varnel/gui/theme.h"
#include "varnel/gui/theme_p.h"
#include "varnel/widgets/groundicon_p.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace varnel;
using detail::IconGround;

namespace {

const QSize SIZE(16, 16);

// The colour of the most opaque pixel, which a glyph's strokes are drawn in.
inline QColor inkOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                ink = image.pixel(x, y);
        }
    }
    return QColor::fromRgb(ink).toRgb();
}

// A palette whose every text role, in every group, has a colour of its own.
QPalette distinctPalette()
{
    QPalette palette;
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::WindowText, QColor(0x10, 0x00, 0x00)},
        {QPalette::ButtonText, QColor(0x20, 0x00, 0x00)},
        {QPalette::Text, QColor(0x30, 0x00, 0x00)},
        {QPalette::HighlightedText, QColor(0x40, 0x00, 0x00)},
    };
    const std::pair<QPalette::ColorGroup, int> groups[]
        = {{QPalette::Active, 0}, {QPalette::Inactive, 1}, {QPalette::Disabled, 2}};
    for (const auto &[group, green] : groups) {
        for (const auto &[role, colour] : roles)
            palette.setColor(group, role, QColor(colour.red(), green, 0));
    }
    return palette;
}

} // namespace

class TestGroundIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inkOfTheGround_data();
    void inkOfTheGround();
    void rowInk_data();
    void rowInk();
    void iconFollowsThePaletteAsItPaints();
    void renderedOncePerColourAndSize();
    void actionGlyphs();
};

void TestGroundIcon::inkOfTheGround_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<int>("ground");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expectedRole");
    QTest::addColumn<int>("expectedGroup");

    const int button = int(IconGround::Button);
    const int normal = QIcon::Normal;
    QTest::newRow("tool button") << "tool" << QStringList() << button << normal << int(QPalette::ButtonText)
                                 << int(QPalette::Active);
    QTest::newRow("flat tool button at rest") << "tool" << QStringList {"flat"} << button << normal
                                              << int(QPalette::WindowText) << int(QPalette::Active);
    QTest::newRow("flat tool button checked") << "tool" << QStringList {"flat", "checked"} << button << normal
                                              << int(QPalette::ButtonText) << int(QPalette::Active);
    QTest::newRow("flat tool button pressed") << "tool" << QStringList {"flat", "down"} << button << normal
                                              << int(QPalette::ButtonText) << int(QPalette::Active);
    QTest::newRow("flat tool button hovered") << "tool" << QStringList {"flat", "hovered"} << button << normal
                                              << int(QPalette::ButtonText) << int(QPalette::Active);
    QTest::newRow("flat tool button hovered, disabled")
        << "tool" << QStringList {"flat", "hovered", "disabled"} << button << normal
        << int(QPalette::WindowText) << int(QPalette::Active);
    QTest::newRow("push button") << "push" << QStringList() << button << normal << int(QPalette::ButtonText)
                                 << int(QPalette::Active);
    QTest::newRow("flat push button") << "push" << QStringList {"flat"} << button << normal
                                      << int(QPalette::WindowText) << int(QPalette::Active);
    QTest::newRow("tool button, disabled mode") << "tool" << QStringList() << button << int(QIcon::Disabled)
                                                << int(QPalette::ButtonText) << int(QPalette::Disabled);
    QTest::newRow("window") << "plain" << QStringList() << int(IconGround::Window) << normal
                            << int(QPalette::WindowText) << int(QPalette::Active);
}

void TestGroundIcon::inkOfTheGround()
{
    QFETCH(QString, widget);
    QFETCH(QStringList, states);
    QFETCH(int, ground);
    QFETCH(int, mode);
    QFETCH(int, expectedRole);
    QFETCH(int, expectedGroup);

    std::unique_ptr<QWidget> shown;
    if (widget == QLatin1String("tool")) {
        auto *tool = new QToolButton;
        tool->setAutoRaise(states.contains(QStringLiteral("flat")));
        tool->setCheckable(true);
        tool->setChecked(states.contains(QStringLiteral("checked")));
        tool->setDown(states.contains(QStringLiteral("down")));
        shown.reset(tool);
    } else if (widget == QLatin1String("push")) {
        auto *push = new QPushButton;
        push->setFlat(states.contains(QStringLiteral("flat")));
        shown.reset(push);
    } else {
        shown = std::make_unique<QWidget>();
    }
    shown->setAttribute(Qt::WA_UnderMouse, states.contains(QStringLiteral("hovered")));
    shown->setEnabled(!states.contains(QStringLiteral("disabled")));
    const QPalette palette = distinctPalette();
    shown->setPalette(palette);

    const QColor expected
        = palette.color(QPalette::ColorGroup(expectedGroup), QPalette::ColorRole(expectedRole));
    QCOMPARE(detail::groundInk(shown.get(), IconGround(ground), QIcon::Mode(mode)), expected);
    // The icon draws in that colour (a disabled one dims the enabled colour instead).
    if (mode != QIcon::Disabled) {
        const QIcon icon = detail::groundIcon(QStringLiteral("close"), shown.get(), IconGround(ground));
        QCOMPARE(inkOf(icon.pixmap(SIZE, QIcon::Mode(mode))), expected);
    }
}

void TestGroundIcon::rowInk_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("expected");
    const QPalette palette = distinctPalette();
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor highlighted = palette.color(QPalette::Active, QPalette::HighlightedText);
    QTest::newRow("palette") << QString() << false << text;
    QTest::newRow("palette, selected") << QString() << true << highlighted;
    // A sheet that colours the rows alone leaves the view's palette as it was.
    const QString rows
        = QStringLiteral("QListWidget::item { color: #123456; }"
                         "QListWidget::item:selected { color: #654321; background: #eeeeee; }");
    QTest::newRow("sheet's rows") << rows << false << QColor(0x12, 0x34, 0x56);
    QTest::newRow("sheet's rows, selected") << rows << true << QColor(0x65, 0x43, 0x21);
    QTest::newRow("sheet without row colours")
        << QStringLiteral("QListWidget { border: none; }") << true << highlighted;
}

// The colour a view draws a row's text in, which the library's glyphs on the row take.
void TestGroundIcon::rowInk()
{
    QFETCH(QString, sheet);
    QFETCH(bool, selected);
    QFETCH(QColor, expected);
    QListWidget list;
    list.setPalette(distinctPalette());
    list.setStyleSheet(sheet);
    list.ensurePolished();
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.widget = &list;
    option.font = list.font();
    option.fontMetrics = list.fontMetrics();
    // As the view draws its rows in the active window.
    option.state |= QStyle::State_Active;
    if (selected)
        option.state |= QStyle::State_Selected;
    QCOMPARE(detail::rowInk(option), expected);
}

// The colour is read each time the icon is drawn: a palette set afterwards, on the
// widget or the application, shows at the next paint. Once the widget is gone, the icon
// takes the theme's text colour.
void TestGroundIcon::iconFollowsThePaletteAsItPaints()
{
    auto button = std::make_unique<QToolButton>();
    const QIcon icon = detail::groundIcon(QStringLiteral("up"), button.get(), IconGround::Button);
    QVERIFY(!icon.isNull());
    QCOMPARE(inkOf(icon.pixmap(SIZE)), button->palette().color(QPalette::ButtonText));

    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0x12, 0x34, 0x56));
    button->setPalette(palette);
    QCOMPARE(inkOf(icon.pixmap(SIZE)), QColor(0x12, 0x34, 0x56));

    QToolButton plain;
    const QIcon plainIcon = detail::groundIcon(QStringLiteral("up"), &plain, IconGround::Button);
    const QPalette application = QApplication::palette();
    QPalette red = application;
    red.setColor(QPalette::ButtonText, Qt::red);
    QApplication::setPalette(red);
    // Qt hands the widgets a new application palette from the event loop.
    QTRY_COMPARE(inkOf(plainIcon.pixmap(SIZE)), QColor(Qt::red));
    QApplication::setPalette(application);

    button.reset();
    QCOMPARE(inkOf(icon.pixmap(SIZE)), QColor::fromString(QTheme::instance()->palette().COLOR_TEXT_1));
    QVERIFY(detail::groundIcon(QStringLiteral("no-such-icon"), nullptr, IconGround::Window).isNull());
}

// Drawing a glyph again in the same colour and size renders nothing anew: it is the
// pixmap rendered the first time.
void TestGroundIcon::renderedOncePerColourAndSize()
{
    QToolButton button;
    const QIcon icon = detail::groundIcon(QStringLiteral("down"), &button, IconGround::Button);
    const QPixmap first = icon.pixmap(SIZE);
    QCOMPARE(icon.pixmap(SIZE).cacheKey(), first.cacheKey());
    QCOMPARE(detail::groundIcon(QStringLiteral("down"), &button, IconGround::Button).pixmap(SIZE).cacheKey(),
             first.cacheKey());
    QVERIFY(icon.pixmap(QSize(24, 24)).cacheKey() != first.cacheKey());

    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Qt::blue);
    button.setPalette(palette);
    const QPixmap blue = icon.pixmap(SIZE);
    QVERIFY(blue.cacheKey() != first.cacheKey());
    QCOMPARE(icon.pixmap(SIZE).cacheKey(), blue.cacheKey());
}

// One icon per name for the library's actions, told apart from every other icon, the
// theme's own of the same name included.
void TestGroundIcon::actionGlyphs()
{
    const QIcon copy = detail::actionGlyph(QStringLiteral("copy"));
    QVERIFY(!copy.isNull());
    QCOMPARE(detail::actionGlyph(QStringLiteral("copy")).cacheKey(), copy.cacheKey());
    const QIcon held = copy;
    QCOMPARE(detail::actionGlyphName(held), QStringLiteral("copy"));
    QCOMPARE(inkOf(copy.pixmap(SIZE)), QColor::fromString(QTheme::instance()->palette().COLOR_TEXT_1));

    QVERIFY(detail::actionGlyphName(QTheme::instance()->icon(QStringLiteral("copy"))).isNull());
    QVERIFY(detail::actionGlyphName(QIcon()).isNull());
    QVERIFY(detail::actionGlyph(QStringLiteral("no-such-icon")).isNull());
}

QTEST_MAIN(TestGroundIcon)
#include "tst_groundicon.moc"
