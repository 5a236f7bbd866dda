// A 150-line receipt: composing it and encoding it for the printer, beside encoding the same
// text alone (what the layout itself costs on top of code page 949).
#include "core/cp949.h"
#include "db/connection.h"
#include "devices/printer_port.h"
#include "print/receipt_composer.h"
#include "slips/sale_records.h"
#include "support/process_state.h"
#include "support/receipt_memory_source.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Fills the process-wide sale records and the in-memory source with one sale, and clears them
// again at the end, so one instance at a time may live. print() composes from these records on
// every call; nothing else may change them in between.
struct FullReceipt {
    FullReceipt()
    {
        PosOnLineMode = 1;
        src.heading = StoreHeading{QStringLiteral("젤다마트 본점"), QStringLiteral("02-123-4567"),
                                   QStringLiteral("서울 중구 세종대로 1"), QStringLiteral("1234567890"),
                                   QStringLiteral("홍길동"), QStringLiteral("소매"), QStringLiteral("잡화")};
        // Rows count from 1 and goods keys equal row numbers. Each row is 2 at 1000 for an amount
        // of 1900, so 150 rows give 285000, the total set in PctHab below; change them together.
        for (int i = 1; i <= 150; ++i) {
            GdsCodeRow g;
            g.GcdName = QStringLiteral("농심 신라면 120g 멀티팩 %1").arg(i);
            // Padded to five digits so every barcode has 13 characters: row 7 gives 8801234500007.
            g.GcdBarcode = QStringLiteral("88012345%1").arg(i, 5, 10, QLatin1Char('0'));
            g.GcdMech = Currency::fromInt(1000 + i);
            src.goodsByKey[Currency::fromInt(i).raw()] = g;
            PanGodsRec.PcgGdsKey[i] = Currency::fromInt(i);
            PanGodsRec.PcgSu[i] = Currency::fromInt(2);
            PanGodsRec.PcgDanga[i] = Currency::fromInt(1000);
            PanGodsRec.PcgGum[i] = Currency::fromInt(1900);
        }
        PanChitRec.PctDate = PanChitRec.PctWrtdate = QStringLiteral("20210715");
        PanChitRec.PctWrttime = QStringLiteral("103000");
        PanChitRec.PctHab = Currency::fromInt(285000);
        src.chars[QStringLiteral("PosPrnMsg1")] = QStringLiteral("감사합니다");
        call.chitDate = QStringLiteral("20210715");
        call.chitNo = 42;
    }
    ~FullReceipt()
    {
        ClearSaleRecords();
        PosOnLineMode = 0;
    }
    QByteArray print()
    {
        // A fresh sink for each call keeps one receipt's bytes apart from the last one's. The
        // flush has to come before the bytes are read.
        CapturePrinterSink sink;
        PrinterJob job(sink);
        PrinterReceiptOutput out(job);
        ReceiptComposer(out, src, call).copy(1);
        out.flush();
        return sink.bytes;
    }
    MemoryReceiptSource src;
    ReceiptCall call;
};

// Takes a copy because nth_element reorders it. The list must not be empty; for an even count the
// upper middle value is returned, so 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The receipt composed and printed, and in the same loop its text encoded alone: ratio_to_encoding
// is the receipt's time over the encoding's, ratio_median the same for the medians; encoding_us is
// one encoding of the whole text.
void BM_ReceiptCompose150Lines(benchmark::State& state)
{
    FullReceipt r;
    const QByteArray printed = r.print();
    // Decoding the printed bytes gives the baseline the very characters of the receipt, and the
    // check below proves that encoding them yields the same bytes.
    const QString text = FromCp949(printed);
    if (PrinterBytes(text) != printed) {
        state.SkipWithError("the receipt's text does not encode to the printed bytes");
        return;
    }
    std::vector<double> receipts, encodings;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        benchmark::DoNotOptimize(r.print());
        const double p = double(t.nsecsElapsed()) / 1e9;
        // Restarted after p was read, so neither measurement contains the other.
        t.restart();
        benchmark::DoNotOptimize(PrinterBytes(text));
        encodings.push_back(double(t.nsecsElapsed()) / 1e9);
        receipts.push_back(p);
        state.SetIterationTime(p);
    }
    const double receiptSecs = std::accumulate(receipts.begin(), receipts.end(), 0.0);
    const double encodingSecs = std::accumulate(encodings.begin(), encodings.end(), 0.0);
    state.counters["bytes"] = double(printed.size());
    // Guards the divisions and also keeps empty lists away from Median. With receipts of 10, 10
    // and 100 µs against encodings of 5 µs each, ratio_to_encoding is 120/15 = 8 while
    // ratio_median stays 2, unmoved by the one slow run.
    if (encodingSecs > 0) {
        state.counters["ratio_to_encoding"] = receiptSecs / encodingSecs;
        state.counters["ratio_median"] = Median(receipts) / Median(encodings);
        state.counters["encoding_us"] = encodingSecs * 1e6 / double(state.iterations());
    }
}
BENCHMARK(BM_ReceiptCompose150Lines)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
