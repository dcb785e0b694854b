/*
 * Checks the light and dark presets of the diff colour record field by field, and how the record
 * behaves as a value: equality, hashing, cloning, and what omitted fields hold. The preset test
 * runs once per data row, which names a preset, the plain code scheme it builds on and the six
 * diff values. One list of field names ties the tests together, and its order is that of the
 * expected values. The tests share no changing state, so they can run in any order.
 */
#include "varnel/widgets/pariscope/scheme.h"

#include <QColor>
#include <QTest>

#include <type_traits>

using namespace varnel;

namespace {

// Order counts: presets() compares this list with the tail of fieldNames() and reads values.at(i)
// for kDiffFields.at(i), so a field moved here has to move in both data rows too.
const QStringList kDiffFields {QStringLiteral("addedBackground"),    QStringLiteral("addedText"),
                               QStringLiteral("deletedBackground"),  QStringLiteral("deletedText"),
                               QStringLiteral("modifiedBackground"), QStringLiteral("modifiedText")};

} // namespace

// A record is changed only by building another one.
static_assert(!std::is_copy_assignable_v<QCodeDiffScheme>);
static_assert(std::is_base_of_v<QCodeScheme, QCodeDiffScheme>);

class TestDiffScheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presets_data()
    {
        QTest::addColumn<const QCodeDiffScheme *>("scheme");
        QTest::addColumn<const QCodeScheme *>("codeScheme");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("light") << &Q_DIFF_CODE_LIGHT << &Q_CODE_LIGHT
                               << QStringList {"#dafbe1",   "#aceebb", "#ffebe9",
                                               "#66ff8182", "#ddf4ff", "#a6d0f0"};
        QTest::newRow("dark") << &Q_DIFF_CODE_DARK << &Q_CODE_DARK
                              << QStringList {"#262ea043", "#662ea043", "#1af85149",
                                              "#66f85149", "#1e2a3a",   "#2a4a6a"};
    }

    void presets()
    {
        QFETCH(const QCodeDiffScheme *, scheme);
        QFETCH(const QCodeScheme *, codeScheme);
        QFETCH(QStringList, values);

        // Every inherited field first, in order and unchanged; the six diff fields after.
        const auto inherited = codeScheme->fields();
        const auto all = scheme->fields();
        QCOMPARE(all.mid(0, inherited.size()), inherited);
        QCOMPARE(scheme->fieldNames().mid(inherited.size()), kDiffFields);
        for (qsizetype i = 0; i < kDiffFields.size(); ++i) {
            QCOMPARE(scheme->field(kDiffFields.at(i)), values.at(i));
            QVERIFY(QColor::fromString(values.at(i)).isValid());
        }
        QCOMPARE(scheme->deletedText(), values.at(3));
        // Compared from both sides, since the operands have different static types and the answer
        // has to be the same whichever stands on the left.
        QVERIFY(!(*scheme == *codeScheme));
        QVERIFY(!(*codeScheme == *scheme));
    }

    void presetsDifferInEveryDiffField()
    {
        for (const QString &name : kDiffFields)
            QVERIFY2(Q_DIFF_CODE_LIGHT.field(name) != Q_DIFF_CODE_DARK.field(name), qPrintable(name));
        QVERIFY(!(Q_DIFF_CODE_LIGHT == Q_DIFF_CODE_DARK));
        // Alpha comes first in eight-digit colours.
        QCOMPARE(QColor::fromString(Q_DIFF_CODE_DARK.addedBackground()), QColor(46, 160, 67, 38));
        // #66ff8182 splits into 66, ff, 81 and 82: alpha 102, then red 255, green 129, blue 130.
        // The QColor constructor takes alpha last.
        QCOMPARE(QColor::fromString(Q_DIFF_CODE_LIGHT.deletedText()), QColor(255, 129, 130, 102));
        QCOMPARE(&Q_DIFF_CODE_LIGHT, &diffCodeLightScheme());
    }

    void omittedFields()
    {
        const QCodeDiffScheme scheme;
        for (const QString &name : kDiffFields) {
            // Empty, not missing.
            QVERIFY(scheme.field(name).isEmpty());
            // isEmpty() is true for a null string as well, so this line is what tells an empty
            // field from a null one.
            QVERIFY(!scheme.field(name).isNull());
            QVERIFY(!QColor(scheme.field(name)).isValid());
        }
        QCOMPARE(scheme.colors(), QCodeScheme().colors());
        const QCodeDiffScheme custom({.normalColor = QStringLiteral("#010203")},
                                     {.modifiedBackground = QStringLiteral("#040506")});
        QCOMPARE(custom.normalColor(), QStringLiteral("#010203"));
        // A code colour left out of the initializer keeps the default scheme's value, while a diff
        // colour left out stays empty.
        QCOMPARE(custom.backgroundColor(), QCodeScheme().backgroundColor());
        QCOMPARE(custom.modifiedBackground(), QStringLiteral("#040506"));
        QVERIFY(custom.addedBackground().isEmpty());
    }

    void valueSemantics()
    {
        const QCodeDiffScheme a(Q_CODE_DARK.colors(), Q_DIFF_CODE_DARK.diffColors());
        QVERIFY(a == Q_DIFF_CODE_DARK);
        QCOMPARE(qHash(a), qHash(Q_DIFF_CODE_DARK));
        const QCodeDiffScheme b(Q_CODE_DARK.colors(), {.addedText = QStringLiteral("#000000")});
        QVERIFY(!(a == b));

        // Same shared fields, other type: never equal.
        const QCodeDiffScheme plainColors(Q_CODE_LIGHT.colors());
        QVERIFY(!(plainColors == Q_CODE_LIGHT));

        // Held through the base without losing the diff fields.
        const QCodeSchemePtr held(Q_DIFF_CODE_LIGHT.clone());
        // held is typed as the base, so equality and hash have to go by the object's real type.
        QVERIFY(*held == Q_DIFF_CODE_LIGHT);
        QCOMPARE(qHash(*held), qHash(Q_DIFF_CODE_LIGHT));
        const auto *diffScheme = dynamic_cast<const QCodeDiffScheme *>(held.get());
        QVERIFY(diffScheme);
        QCOMPARE(diffScheme->addedBackground(), QStringLiteral("#dafbe1"));
    }
};

QTEST_APPLESS_MAIN(TestDiffScheme)
#include "tst_scheme.moc"
