// Sorting and filtering the message list at 1,000,000 rows: the first sort of
// a column (folding and collation keys made once per listing), later sorts
// by the same keys, and one keystroke of the filter (from nothing, and one
// that narrows what the previous keystroke kept).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "views/MessageListModel.h"

namespace {

constexpr int kRows = 1000000;

const char16_t* const kNames[] = {u"Zoë Müller", u"alice", u"Bob Smith", u"Émile Zola", u"carl", u"Dana Ørsted",
                                  u"eve",        u"Frank", u"Günther",   u"héloïse",    u"Ian",  u"JOHN DOE"};
const char16_t* const kWords[] = {u"report", u"Quarterly", u"café", u"meeting", u"invoice", u"Re:",     u"naïve",
                                  u"plan",   u"budget",    u"Fwd:", u"update",  u"résumé",  u"numbers", u"harvest"};
const char16_t* const kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

std::u16string Num(unsigned n) {
    std::u16string s;
    const std::string d = std::to_string(n);
    s.assign(d.begin(), d.end());
    return s;
}

std::unique_ptr<MessageListModel> MakeModel() {
    auto model = std::make_unique<MessageListModel>();
    std::mt19937 rng(3);
    std::vector<MessageListRow> batch;
    for (int i = 0; i < kRows; ++i) {
        MessageListRow r;
        r.item = static_cast<uint64_t>(i);
        r.to = std::u16string(kNames[rng() % 12]) + u" <user" + Num(rng() % 5000) + u"@example.com>";
        r.from = std::u16string(kNames[rng() % 12]) + u" <" + Num(rng() % 5000) + u"@example.org>";
        r.subject = std::u16string(kWords[rng() % 14]) + u" " + kWords[rng() % 14] + u" " + Num(rng() % 1000);
        // Every fifth date in an obsolete form, one in fifty unreadable.
        const unsigned day = 1 + rng() % 28, year = 1995 + rng() % 30;
        if (i % 50 == 0) r.date = u"sometime";
        else if (i % 5 == 0)
            r.date =
                Num(day) + u" " + kMonths[rng() % 12] + u" " + Num(year % 100) + u" 10:1" + Num(rng() % 10) + u" EST";
        else
            r.date = u"Mon, " + Num(day) + u" " + kMonths[rng() % 12] + u" " + Num(year) + u" 12:" +
                     Num(10 + rng() % 50) + u":00 +0100";
        r.hasAttachments = rng() % 4 == 0;
        batch.push_back(std::move(r));
        if (batch.size() == 10000) {
            model->AppendRows(batch);
            batch.clear();
        }
    }
    model->AppendRows(batch);
    return model;
}

// A new model per run: the first sort makes the keys.
void BM_FirstSort(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = MakeModel();
        state.ResumeTiming();
        model->Sort(column, Qt::AscendingOrder);
        benchmark::DoNotOptimize(model->ItemData(0));
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

// The first keystroke of a listing: the rows' texts are folded once.
void BM_FirstFilter(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto model = MakeModel();
        state.ResumeTiming();
        model->SetFilter(QStringLiteral("e"));
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

// The viewer's path: keys are made on a worker once the listing has ended,
// and a sort asked for at once is applied when they arrive. Timed: what the
// UI thread spends in the Sort call; the counter keys_ready_ms is how long
// the worker took (the UI thread kept handling events meanwhile).
void BM_SortRightAfterListing(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto model = MakeModel();
        const auto started = std::chrono::steady_clock::now();
        model->PrepareKeys();
        state.ResumeTiming();
        model->Sort(MessageListModel::ColSubject, Qt::AscendingOrder);
        state.PauseTiming();
        while (model->KeysPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["keys_ready_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        benchmark::DoNotOptimize(model->ItemData(0));
        model.reset();
        state.ResumeTiming();
    }
}

MessageListModel& Shared() {
    static auto* model = MakeModel().release();
    return *model;
}

// Sorting again with the keys made: what every later header click costs.
void BM_Sort(benchmark::State& state) {
    MessageListModel& model = Shared();
    const int column = static_cast<int>(state.range(0));
    model.Sort(column, Qt::AscendingOrder);
    bool down = false;
    for (auto _ : state) {
        down = !down;
        model.Sort(column, down ? Qt::DescendingOrder : Qt::AscendingOrder);
        benchmark::DoNotOptimize(model.ItemData(0));
    }
}

// One keystroke from an empty filter (the folded texts made before).
void BM_FilterKeystroke(benchmark::State& state) {
    MessageListModel& model = Shared();
    model.Sort(-1, Qt::AscendingOrder);
    model.SetFilter(QStringLiteral("x"));
    model.SetFilter(QString());
    for (auto _ : state) {
        model.SetFilter(QStringLiteral("e"));
        benchmark::DoNotOptimize(model.rowCount());
        state.PauseTiming();
        model.SetFilter(QString());
        state.ResumeTiming();
    }
}

// A keystroke that narrows: "cafe" after "caf", diacritics ignored.
void BM_FilterNarrowingKeystroke(benchmark::State& state) {
    MessageListModel& model = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        model.SetFilter(QStringLiteral("caf"));
        state.ResumeTiming();
        model.SetFilter(QStringLiteral("café"));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// A keystroke that finds few rows among all (a rare word, nothing to narrow).
void BM_FilterRareWord(benchmark::State& state) {
    MessageListModel& model = Shared();
    for (auto _ : state) {
        model.SetFilter(QStringLiteral("user4999@"));
        benchmark::DoNotOptimize(model.rowCount());
        state.PauseTiming();
        model.SetFilter(QString());
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_FirstSort)
    ->Arg(MessageListModel::ColSubject)
    ->Arg(MessageListModel::ColDate)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFilter)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRightAfterListing)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)
    ->Arg(MessageListModel::ColTo)
    ->Arg(MessageListModel::ColFrom)
    ->Arg(MessageListModel::ColSubject)
    ->Arg(MessageListModel::ColDate)
    ->Arg(MessageListModel::ColAttachment)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterNarrowingKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRareWord)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the list's icons need one
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
