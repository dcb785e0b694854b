/*
 * Checks the least-recently-used cache: which key is dropped when a put exceeds the capacity,
 * which calls count as a use, and when stored values are let go. Both get and put refresh a key
 * while contains does not, so the order of calls decides which key is evicted.
 */
#include "varnel/errors.h"
#include "varnel/widgets/scrivane/lrucache.h"

#include <QTest>

#include <memory>

using namespace varnel;

class TestLruCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evictsTheLeastRecentlyUsed()
    {
        LruCache<int, QString> cache(3);
        cache.put(1, QStringLiteral("a"));
        cache.put(2, QStringLiteral("b"));
        cache.put(3, QStringLiteral("c"));
        QCOMPARE(*cache.get(1), QStringLiteral("a")); // 1 is now the most recent
        cache.put(4, QStringLiteral("d"));
        QVERIFY(!cache.contains(2));
        QVERIFY(cache.contains(1));
        QVERIFY(cache.contains(3));
        QVERIFY(cache.contains(4));
        QCOMPARE(cache.size(), size_t(3));
    }

    void containsDoesNotRefresh()
    {
        LruCache<int, int> cache(2);
        cache.put(1, 10);
        cache.put(2, 20);
        // Key 1 stays the oldest although it was just asked for, so put(3) drops it.
        QVERIFY(cache.contains(1));
        cache.put(3, 30);
        QVERIFY(!cache.contains(1));
        QCOMPARE(cache.get(1), nullptr);
    }

    void putReplacesAndRefreshes()
    {
        LruCache<int, int> cache(2);
        cache.put(1, 10);
        cache.put(2, 20);
        cache.put(1, 11);
        cache.put(3, 30);
        QCOMPARE(*cache.get(1), 11);
        QVERIFY(!cache.contains(2));
        QCOMPARE(cache.size(), size_t(2));
    }

    void removeAndClearReleaseValues()
    {
        LruCache<int, std::shared_ptr<int>> cache(4);
        auto value = std::make_shared<int>(5);
        cache.put(1, value);
        cache.put(2, value);
        // The local pointer and one copy under each key make 3; remove(1) leaves 2 and clear()
        // leaves 1.
        QCOMPARE(value.use_count(), 3);
        QVERIFY(cache.remove(1));
        QVERIFY(!cache.remove(1));
        QCOMPARE(value.use_count(), 2);
        cache.clear();
        QVERIFY(cache.isEmpty());
        QCOMPARE(value.use_count(), 1);
    }

    // The inner parentheses keep the template's comma from splitting the macro arguments.
    void refusesZeroCapacity() { QVERIFY_THROWS_EXCEPTION(ValueError, (LruCache<int, int>(0))); }
};

QTEST_MAIN(TestLruCache)
#include "tst_lrucache.moc"
