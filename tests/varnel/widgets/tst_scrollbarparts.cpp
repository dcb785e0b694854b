#include "varnel/gui/theme.h"
#include "varnel/widgets/scrollbarparts.h"

#include <QTest>

#include <memory>

using namespace varnel;

class TestScrollBarParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partsPaintTheirColour_data()
    {
        QTest::addColumn<bool>("handle");
        QTest::newRow("handle") << true;
        QTest::newRow("groove") << false;
    }

    void partsPaintTheirColour()
    {
        QFETCH(bool, handle);
        std::unique_ptr<QWidget> part;
        const QThemePalette palette = QTheme::instance()->palette();
        if (handle)
            part = std::make_unique<QScrollBarHandle>();
        else
            part = std::make_unique<QScrollBarGroove>();
        const char *property = handle ? "handleColor" : "grooveColor";
        QCOMPARE(part->property(property).value<QColor>(),
                 QColor::fromString(handle ? palette.COLOR_BACKGROUND_4 : palette.COLOR_BACKGROUND_2));

        QVERIFY(part->setProperty(property, QColor(0xaa, 0x22, 0x11)));
        part->resize(8, 40);
        const QImage image = part->grab().toImage();
        QCOMPARE(image.pixelColor(4, 20), QColor(0xaa, 0x22, 0x11));
        // Rounded across the short side: the corner stays clear.
        QVERIFY(image.pixelColor(0, 0) != QColor(0xaa, 0x22, 0x11));
    }
};

QTEST_MAIN(TestScrollBarParts)
#include "tst_scrollbarparts.moc"
