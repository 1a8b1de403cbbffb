// The review pane: the recall card and its two states, the ratings, the finished state, the header
// and the column's geometry.
#include "AppModelProbe.h"
#include "ViewTestSupport.h"

#include "core/model/EntryPatch.h"
#include "ui/common/MossButton.h"
#include "ui/common/SectionTitle.h"
#include "ui/common/SelectableText.h"
#include "ui/common/TextBlock.h"
#include "ui/review/RatingButton.h"
#include "ui/review/ReviewCard.h"
#include "ui/review/ReviewView.h"
#include "ui/theme/SymbolView.h"

#include <QLabel>
#include <QTest>

#include <limits>

using ViewTestSupport::ViewFixture;

namespace {

EntryDraft reviewDraft(const QString& id, const QString& title, const QString& note = {},
                       const QString& source = u"《热力学讲义》第三章"_qs)
{
    EntryDraft draft = TestSupport::draft(title, u"系统无序程度的量度，越乱越大。"_qs);
    draft.id = id;
    draft.english = u"Entropy"_qs;
    draft.sourceTitle = source;
    draft.analogy = u"像一间没人收拾的房间：放任不管，它只会越来越乱，很少自己变整齐。"_qs;
    draft.personalNote = note;
    return draft;
}

// A started model in the review section with these entries due, the first selected.
AppModel& startReview(ViewFixture& fixture, const QList<EntryDraft>& drafts)
{
    for (const EntryDraft& draft : drafts)
        fixture.direct().create(draft, u"desktop"_qs);
    AppModel& model = fixture.start();
    // The section's list load starts after the search debounce: wait for it to start and end.
    AppTestSupport::LoadCounter loads(model);
    model.setSection(LibrarySection::review());
    if (!fixture.waitUntil([&] {
            return loads.count() > 0 && !model.isLoading() && (drafts.isEmpty() || model.selectedEntry());
        }))
        QTest::qFail("the review list never loaded", __FILE__, __LINE__);
    return model;
}

bool isShown(QWidget* widget, QWidget* within)
{
    return widget && widget->isVisibleTo(within);
}

template <typename T, typename Test>
T* findChild(QWidget* root, Test test)
{
    for (T* child : root->findChildren<T*>()) {
        if (test(child))
            return child;
    }
    return nullptr;
}

QWidget* sourceSymbol(ReviewCard* card)
{
    return findChild<SymbolView>(card, [](SymbolView* view) { return view->symbol() == u"text.book.closed"; });
}

QWidget* noteTitle(ReviewCard* card)
{
    return findChild<SectionTitle>(card, [](SectionTitle* title) { return title->title() == u"你上次的理解"; });
}

}

class ReviewViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void intervalAfterUnderstood_data()
    {
        QTest::addColumn<qint64>("reviewCount");
        QTest::addColumn<int>("days");
        QTest::newRow("never reviewed") << qint64(0) << 7;
        QTest::newRow("once") << qint64(1) << 14;
        QTest::newRow("seven times") << qint64(7) << 56;
        QTest::newRow("eight times") << qint64(8) << 60;
        QTest::newRow("many times") << qint64(1000) << 60;
        QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << 60;
        QTest::newRow("negative count") << qint64(-3) << 7;
    }
    // The number under "能讲明白" is the interval rating 2 will set, and never overflows.
    void intervalAfterUnderstood()
    {
        QFETCH(qint64, reviewCount);
        QFETCH(int, days);
        QCOMPARE(reviewIntervalDays(reviewCount), days);
        ViewFixture fixture;
        ReviewCard card;
        Entry entry = Entry::created(reviewDraft(u"a"_qs, u"熵"_qs), u"a"_qs, 0);
        entry.reviewCount = reviewCount;
        card.setEntry(entry);
        QCOMPARE(card.ratingButton(0)->subtitle(), u"10 分钟后"_qs);
        QCOMPARE(card.ratingButton(1)->subtitle(), u"2 天后"_qs);
        QCOMPARE(card.ratingButton(2)->subtitle(), QString::number(days) + u" 天后"_qs);
    }

    // Hint first; "看看解释" reveals; another entry goes back to the hint; a newer revision of the
    // same entry updates the card and stays revealed.
    void revealingFollowsTheSelectedEntry()
    {
        ViewFixture fixture;
        AppModel& model = startReview(fixture, {reviewDraft(u"a"_qs, u"熵"_qs, u"上次觉得像房间变乱。"_qs),
                                                reviewDraft(u"b"_qs, u"熵增"_qs)});
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {806, 860}));
        ReviewCard* card = view.card();
        QVERIFY(isShown(card, &view));
        QCOMPARE(card->entry().id, u"a"_qs);
        QVERIFY(!view.isRevealed());
        QVERIFY(isShown(card->revealButton(), &view));
        QVERIFY(!isShown(card->ratingButton(0), &view));
        ViewTestSupport::saveShot(view, u"review-hint"_qs);

        QTest::mouseClick(card->revealButton(), Qt::LeftButton);
        QVERIFY(view.isRevealed());
        QVERIFY(!isShown(card->revealButton(), &view));
        QVERIFY(isShown(card->ratingButton(2), &view));
        QVERIFY(isShown(noteTitle(card), &view));
        ViewTestSupport::saveShot(view, u"review-revealed"_qs);

        // Another agent changes the entry: the card shows the new text and stays revealed.
        const Entry stored = fixture.direct().entry(u"a"_qs);
        EntryPatch patch;
        patch.summary = u"衡量系统有多乱的量。"_qs;
        fixture.direct().update(u"a"_qs, patch, stored.revision, u"mcp"_qs);
        bool refreshed = false;
        model.refreshLibrary([&] { refreshed = true; });
        QVERIFY(fixture.wait(refreshed));
        QTRY_COMPARE(card->entry().revision, stored.revision + 1);
        QCOMPARE(card->entry().content.summary, u"衡量系统有多乱的量。"_qs);
        QVERIFY(view.isRevealed());

        model.select(u"b"_qs);
        QTRY_COMPARE(card->entry().id, u"b"_qs);
        QVERIFY(!view.isRevealed());
        QVERIFY(isShown(card->revealButton(), &view));

        // Back to the first: still the hint.
        model.select(u"a"_qs);
        QTRY_COMPARE(card->entry().id, u"a"_qs);
        QVERIFY(!view.isRevealed());
    }

    // A rating stores the review of the entry the card shows, counts it in the header, and the pane
    // moves on to the next due entry in its hint state.
    void ratingMovesOn()
    {
        ViewFixture fixture;
        AppModel& model = startReview(fixture, {reviewDraft(u"a"_qs, u"熵"_qs), reviewDraft(u"b"_qs, u"熵增"_qs)});
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {806, 860}));
        QCOMPARE(view.countLabel()->text(), u"本次已温习 0 个"_qs);
        QTest::mouseClick(view.card()->revealButton(), Qt::LeftButton);
        QTest::mouseClick(view.card()->ratingButton(2), Qt::LeftButton);
        QTRY_COMPARE(model.reviewedThisSession(), qint64(1));
        QTRY_COMPARE(view.card()->entry().id, u"b"_qs);
        QVERIFY(!view.isRevealed());
        QCOMPARE(view.countLabel()->text(), u"本次已温习 1 个"_qs);
        const Entry rated = fixture.direct().entry(u"a"_qs);
        QCOMPARE(rated.reviewCount, qint64(1));
        QCOMPARE(rated.mastery, Mastery::Understood);
        QCOMPARE(rated.nextReviewAt, fixture.clock().now() + 7 * 86400.0);

        // The last due entry rated: the finished state says so.
        QTest::mouseClick(view.card()->revealButton(), Qt::LeftButton);
        QTest::mouseClick(view.card()->ratingButton(0), Qt::LeftButton);
        QTRY_VERIFY(isShown(view.finished(), &view));
        QVERIFY(!isShown(view.card(), &view));
        QCOMPARE(view.finishedHeading()->text(), u"今天，又熟悉了一点。"_qs);
        QCOMPARE(view.countLabel()->text(), u"本次已温习 2 个"_qs);
        QCOMPARE(fixture.direct().entry(u"b"_qs).mastery, Mastery::Learning);
        ViewTestSupport::saveShot(view, u"review-finished-after-ratings"_qs);
    }

    // A refused rating (the entry changed elsewhere) counts nothing and returns the card to its hint.
    void refusedRating()
    {
        ViewFixture fixture;
        AppModel& model = startReview(fixture, {reviewDraft(u"a"_qs, u"熵"_qs)});
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {806, 860}));
        QTest::mouseClick(view.card()->revealButton(), Qt::LeftButton);
        const Entry stored = fixture.direct().entry(u"a"_qs);
        EntryPatch patch;
        patch.analogy = u"新的比喻。"_qs;
        fixture.direct().update(u"a"_qs, patch, stored.revision, u"mcp"_qs);
        QTest::mouseClick(view.card()->ratingButton(1), Qt::LeftButton);
        QTRY_VERIFY(model.error().has_value());
        QTRY_VERIFY(!view.isRevealed());
        QCOMPARE(model.reviewedThisSession(), qint64(0));
        QCOMPARE(fixture.direct().entry(u"a"_qs).reviewCount, qint64(0));
    }

    // The three ratings are disabled while a change is being saved.
    void ratingsWaitForSaving()
    {
        ViewFixture fixture;
        AppModel& model = startReview(fixture, {reviewDraft(u"a"_qs, u"熵"_qs)});
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {806, 860}));
        QTest::mouseClick(view.card()->revealButton(), Qt::LeftButton);
        {
            AppModelProbe saving(model, AppModelProbe::Flag::Saving);
            for (int rating = 0; rating < 3; ++rating)
                QVERIFY(!view.card()->ratingButton(rating)->isEnabled());
            ViewTestSupport::saveShot(view, u"review-saving"_qs);
        }
        for (int rating = 0; rating < 3; ++rating)
            QVERIFY(view.card()->ratingButton(rating)->isEnabled());
    }

    // Optional rows: no source label without a source, no note box without a note.
    void optionalRows()
    {
        ViewFixture fixture;
        AppModel& model = startReview(fixture, {reviewDraft(u"a"_qs, u"熵"_qs, QString(), QString())});
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {806, 860}));
        QVERIFY(!isShown(sourceSymbol(view.card()), &view));
        QTest::mouseClick(view.card()->revealButton(), Qt::LeftButton);
        QVERIFY(!isShown(noteTitle(view.card()), &view));
        ViewTestSupport::saveShot(view, u"review-revealed-plain"_qs);

        EntryDraft withSource = reviewDraft(u"b"_qs, u"熵增"_qs, u"笔记"_qs);
        ReviewCard card;
        card.setEntry(Entry::created(withSource, u"b"_qs, 0));
        card.setRevealed(true);
        QVERIFY(isShown(sourceSymbol(&card), &card));
        QVERIFY(isShown(noteTitle(&card), &card));
    }

    // While the first list loads nothing is selected: only the header, counting 0.
    void headerOnlyWhileLoading()
    {
        ViewFixture fixture;
        AppModel& model = fixture.model();
        QVERIFY(model.isLoading());
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {806, 860}));
        QCOMPARE(view.countLabel()->text(), u"本次已温习 0 个"_qs);
        QVERIFY(!isShown(view.card(), &view));
        QVERIFY(!isShown(view.finished(), &view));
        ViewTestSupport::saveShot(view, u"review-loading"_qs);
    }

    // Nothing due: the finished state; "回到词典" returns to all entries.
    void nothingDue()
    {
        ViewFixture fixture;
        AppModel& model = startReview(fixture, {});
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {806, 860}));
        QVERIFY(isShown(view.finished(), &view));
        QCOMPARE(view.finishedHeading()->text(), u"现在没有待温习的概念。"_qs);
        ViewTestSupport::saveShot(view, u"review-finished-empty"_qs);
        QTest::mouseClick(view.backButton(), Qt::LeftButton);
        QVERIFY(model.section() == LibrarySection::all());
    }

    // The column: at most 660 wide, 42 from the edges, centred; the three ratings share the row.
    void geometry()
    {
        ViewFixture fixture;
        AppModel& model = startReview(fixture, {reviewDraft(u"a"_qs, u"熵"_qs, u"上次的理解。"_qs)});
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {1000, 1400}));
        QTest::mouseClick(view.card()->revealButton(), Qt::LeftButton);
        QWidget* column = view.column();
        QWidget* content = column->parentWidget();
        QTRY_COMPARE(column->width(), 660);
        QCOMPARE(column->y(), 42);
        const int left = column->x();
        const int right = content->width() - column->geometry().right() - 1;
        QVERIFY2(std::abs(left - right) <= 1, qPrintable(u"%1 / %2"_qs.arg(left).arg(right)));

        QList<QRect> ratings;
        for (int rating = 0; rating < 3; ++rating)
            ratings.append(view.card()->ratingButton(rating)->geometry());
        QVERIFY(std::abs(ratings[0].width() - ratings[2].width()) <= 1);
        QVERIFY(std::abs(ratings[1].width() - ratings[2].width()) <= 1);
        QCOMPARE(ratings[1].left() - ratings[0].right() - 1, 10);
        QCOMPARE(ratings[2].right() - ratings[0].left() + 1, 660);

        view.resize(600, 1400);
        QTRY_COMPARE(column->x(), 42);
        QCOMPARE(content->width() - column->geometry().right() - 1, 42);
    }

    void textsFitTheirWidth_data() { ViewTestSupport::addResizeRows(); }
    // The first card revealed after entering the section, and again after the pane is resized: every
    // text is laid out at its own width and is as high as its lines, so nothing is cut off.
    void textsFitTheirWidth()
    {
        QFETCH(int, width);
        QFETCH(int, resized);
        ViewFixture fixture;
        EntryDraft draft = reviewDraft(u"a"_qs, u"复利"_qs,
                                       u"上次我想到的是存钱：利息也会生利息，所以时间越长，后面每年多出来的越多，"
                                       "前几年几乎看不出差别。"_qs);
        draft.analogy = u"滚雪球：雪球越大，每滚一圈粘上的雪就越多，所以后来长得比开始快得多。"
                        "山坡越长，最后那几圈带来的雪就越惊人。"_qs;
        AppModel& model = startReview(fixture, {draft});
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {width, 1000}));
        QTest::mouseClick(view.card()->revealButton(), Qt::LeftButton);
        QTRY_VERIFY2(ViewTestSupport::misfitTexts(&view).isEmpty(),
                     qPrintable(ViewTestSupport::misfitTexts(&view).join(u"; "_qs)));
        QCOMPARE(view.card()->findChildren<SelectableText*>().size(), 2);
        view.resize(resized, 1000);
        QTRY_VERIFY2(ViewTestSupport::misfitTexts(&view).isEmpty(),
                     qPrintable(ViewTestSupport::misfitTexts(&view).join(u"; "_qs)));
    }

    // Long texts wrap and are shown at their full height in a narrow pane.
    void longTexts()
    {
        ViewFixture fixture;
        EntryDraft draft = reviewDraft(u"a"_qs, u"非平衡态统计物理中的涨落耗散关系与线性响应理论"_qs,
                                       u"上次我把它理解成：系统被轻轻推一下之后怎么回到平衡，和它平时自己怎么抖动，"
                                       "其实是同一件事的两面。\n第二段：所以测量噪声就能知道阻尼。"_qs);
        draft.english = u"Fluctuation–dissipation theorem in non-equilibrium statistical physics"_qs;
        draft.analogy = u"像一口钟：平时风吹它会微微晃动（涨落），你用手推它一下再松开，它回摆变慢的方式（耗散）"
                        "和它被风吹时晃动的样子，由同一种摩擦决定。所以只看它平时怎么晃，就能猜出推一下会怎样。"_qs;
        AppModel& model = startReview(fixture, {draft});
        ReviewView view(model);
        QVERIFY(ViewFixture::show(view, {540, 1100}));
        QTest::mouseClick(view.card()->revealButton(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (SelectableText* text : view.card()->findChildren<SelectableText*>()) {
            QVERIFY(text->width() > 0);
            // The reading text settles at its full height once it is shown at its width.
            QTRY_COMPARE(text->height(), text->heightForWidth(text->width()));
            QVERIFY(text->heightForWidth(text->width()) > 2 * QFontMetrics(text->font()).height());
        }
        ViewTestSupport::saveShot(view, u"review-revealed-long"_qs);
    }
};

QTEST_MAIN(ReviewViewTest)
#include "tst_review_view.moc"
