/*
 * Tests how an info badge picks, paints and keeps its colours, and how its size follows its text.
 * Colours are read through the getters and again from grabbed images, so a right getter with a
 * wrong paint still fails. The application's style sheet and the theme's dark flag are shared by
 * all tests here, and cleanup() puts them back between rows.
 */
#include "themeswitch.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/infobadge.h"

#include <QTest>

using namespace varnel;
using Level = QInfoBadge::Level;

class TestInfoBadge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each data row too, even a failed one, so a dark theme left by one row
    // cannot change the colours the next one reads.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        QTheme::instance()->setDark(false);
    }

    void paintsTheColourOfItsLevel_data()
    {
        QTest::addColumn<Level>("level");
        QTest::addColumn<QByteArray>("property");
        QTest::newRow("information") << Level::Information << QByteArray("informationColor");
        QTest::newRow("success") << Level::Success << QByteArray("successColor");
        QTest::newRow("attention") << Level::Attention << QByteArray("attentionColor");
        QTest::newRow("warning") << Level::Warning << QByteArray("warningColor");
        QTest::newRow("error") << Level::Error << QByteArray("errorColor");
    }

    void paintsTheColourOfItsLevel()
    {
        QFETCH(Level, level);
        QFETCH(QByteArray, property);
        QInfoBadge badge(QStringLiteral("12"), level);
        // An undeclared property would give an invalid QColor here, and setProperty() below would
        // return false for it.
        QCOMPARE(badge.levelColor(), badge.property(property.constData()).value<QColor>());

        // A colour set through the property system is the one the next paint uses.
        QVERIFY(badge.setProperty(property.constData(), QColor(0x12, 0x34, 0x56)));
        QCOMPARE(badge.levelColor(), QColor(0x12, 0x34, 0x56));
        badge.resize(badge.sizeHint());
        const QImage image = badge.grab().toImage();
        // At half height a rounded end reaches furthest left, so two pixels in lies on the fill,
        // clear of corners and text.
        QCOMPARE(image.pixelColor(2, image.height() / 2), QColor(0x12, 0x34, 0x56));
    }

    void defaultsAndSize()
    {
        QInfoBadge badge;
        QCOMPARE(badge.level(), Level::Attention);
        // The default attention colour is taken from the current palette, while the error colour
        // is a fixed value.
        QCOMPARE(badge.getAttentionColor(), QColor::fromString(QTheme::instance()->palette().COLOR_ACCENT_3));
        QCOMPARE(badge.getErrorColor(), QColor(0xc4, 0x2a, 0x1c));
        badge.setLevel(Level::Error);
        QCOMPARE(badge.levelColor(), badge.getErrorColor());
        // A single character gives a disc, a longer text a wider pill.
        badge.setText(QStringLiteral("1"));
        QCOMPARE(badge.sizeHint().width(), badge.sizeHint().height());
        badge.setText(QStringLiteral("1234"));
        QVERIFY(badge.sizeHint().width() > badge.sizeHint().height());
    }

    // The attention colour comes from the theme: a switch while the badge is shown
    // ends as a badge made under the new theme, unless the sheet in force or the
    // host has set the colour.
    void themeSwitchWhileShown_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QColor>("expected");
        for (const ThemedColourCase &c : themedColourCases(&Palette::COLOR_ACCENT_3))
            QTest::newRow(c.name) << c.before << c.after << c.expected;
    }

    void themeSwitchWhileShown()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QColor, expected);
        const bool hostColour = after.contains(QStringLiteral("host"));
        // The badge is a child of the host, which deletes it. Null means the window was not
        // exposed in time.
        const auto show = [](QWidget &host) {
            auto *badge = new QInfoBadge(QStringLiteral("7"), Level::Attention, &host);
            badge->resize(badge->sizeHint());
            host.resize(40, 30);
            host.show();
            return QTest::qWaitForWindowExposed(&host, testlimits::waitMs) ? badge : nullptr;
        };

        runThemeSteps(before);
        QWidget host;
        QInfoBadge *badge = show(host);
        QVERIFY(badge);
        runThemeSteps(after, [&](const QString &) { badge->setAttentionColor(Qt::red); });
        QVERIFY(showsWhatItPaints(&host));

        // This badge is built after the last step, so it has seen only the final theme and serves
        // as the reference.
        QWidget freshHost;
        QInfoBadge *fresh = show(freshHost);
        QVERIFY(fresh);
        if (hostColour)
            fresh->setAttentionColor(Qt::red);
        QCOMPARE(badge->getAttentionColor(), expected);
        QCOMPARE(fresh->getAttentionColor(), expected);
        QCOMPARE(badge->grab().toImage(), fresh->grab().toImage());
    }
};

QTEST_MAIN(TestInfoBadge)
#include "tst_infobadge.moc"
