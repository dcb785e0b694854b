/*
 * Checks that colour schemes behave as values: the presets hold readable colours, equal contents
 * compare and hash alike, and a derived scheme keeps its type and its extra field through clone().
 * ExtendedScheme plays the derived record, adding one field to fields(), equals() and clone() so
 * that each of them can be seen to reach the subclass.
 */
#include "varnel/widgets/scrivane/scheme.h"

#include <QColor>
#include <QSet>
#include <QTest>

using namespace varnel;

namespace {

// A record with one field more, the way the diff viewer's scheme extends it.
class ExtendedScheme : public QCodeScheme
{
public:
    ExtendedScheme(Colors colors, QString extra)
        : QCodeScheme(std::move(colors))
        , _extra(std::move(extra))
    { }

    QList<std::pair<QString, QString>> fields() const override
    {
        auto all = QCodeScheme::fields();
        all.append({QStringLiteral("extraColor"), _extra});
        return all;
    }
    // Copies the whole ExtendedScheme. Without this override the base's clone() would run and
    // _extra would have no place in the copy.
    std::unique_ptr<QCodeScheme> clone() const override { return std::make_unique<ExtendedScheme>(*this); }

protected:
    bool equals(const QCodeScheme &other) const override
    {
        // The static_cast checks nothing, so other must already be known to be an ExtendedScheme
        // here.
        return QCodeScheme::equals(other) && static_cast<const ExtendedScheme &>(other)._extra == _extra;
    }

private:
    QString _extra;
};

} // namespace

class TestScheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presetsParse()
    {
        for (const QCodeScheme *scheme : {&Q_CODE_LIGHT, &Q_CODE_DARK}) {
            for (const auto &[name, value] : scheme->fields())
                QVERIFY2(QColor::fromString(value).isValid(), qPrintable(name + QLatin1String(": ") + value));
        }
        QVERIFY(!(Q_CODE_LIGHT == Q_CODE_DARK));
        QCOMPARE(&Q_CODE_LIGHT, &codeLightScheme());
    }

    void valueSemantics()
    {
        // Built separately from equal strings, so equality has to come from the contents and not
        // from a shared object.
        const QCodeScheme a({.normalColor = QStringLiteral("#80112233")});
        const QCodeScheme b({.normalColor = QStringLiteral("#80112233")});
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(a.normalColor(), QStringLiteral("#80112233")); // kept as given, alpha first
        QCOMPARE(QColor::fromString(a.normalColor()).alpha(), 0x80);
        // Omitted fields follow the light preset.
        QCOMPARE(a.backgroundColor(), Q_CODE_LIGHT.backgroundColor());
        QCOMPARE(a.field(u"normalColor"), a.normalColor());
        QVERIFY(a.field(u"noSuchColor").isNull());
    }

    void derivedRecordsAreNotSliced()
    {
        const ExtendedScheme extended(Q_CODE_LIGHT.colors(), QStringLiteral("#123456"));
        // Both orders are tried, since equals() is virtual and runs on the left operand.
        QVERIFY(!(extended == Q_CODE_LIGHT));
        QVERIFY(!(Q_CODE_LIGHT == extended));
        const QCodeSchemePtr held(extended.clone());
        QVERIFY(dynamic_cast<const ExtendedScheme *>(held.get()));
        QVERIFY(*held == extended);
        QCOMPARE(held->field(u"extraColor"), QStringLiteral("#123456"));
        QCOMPARE(held->fieldNames().last(), QStringLiteral("extraColor"));
        // A set drops duplicates, so size 1 means that both hashes are the same.
        QCOMPARE(QSet<size_t>({qHash(*held), qHash(extended)}).size(), 1);
    }
};

QTEST_APPLESS_MAIN(TestScheme)
#include "tst_scheme.moc"
