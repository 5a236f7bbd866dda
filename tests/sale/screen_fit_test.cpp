// The sales screen and each panel and window it opens, on a screen of the size the offscreen
// platform was given (ctest runs this test at 1024x768 and at 1280x1024, naming the size in
// ZEVPOS_FIT_SCREEN), and the customer display on a monitor of that size or of 800x600: the window fills the screen, no visible control lies outside its parent or
// is narrower than its text, controls that a layout places never overlap (but for a panel set in
// a control's very place to cover it), a panel over others paints its place, no grid column runs past its grid, and the window keeps its size after each
// panel closes. No text box, grid cell or button shows its text cut (measured with the font's
// metrics on the text it holds), and no button goes without a caption. Every window of the modal
// registry is opened as the sales screen opens it, over a store filled with long names, whole
// barcodes and amounts in the millions. A picture of each step goes into ZEVPOS_FIT_SHOTS.
#include "sale_keys_fixture.h"

#include "payment/frm_cash.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "print/frm_speed_print.h"
#include "sale/frm_main.h"
#include "sale/frm_wait.h"
#include "lookup/cst_help_frm.h"
#include "lookup/direct_go.h"
#include "lookup/ext_help_frm.h"
#include "lookup/frm_cust.h"
#include "lookup/goods_quick_search.h"
#include "lookup/sale_partner_lookup.h"
#include "lookup/goods_lookup.h"
#include "lookup/gds_set_fme.h"
#include "lookup/partner_lookup.h"
#include "start/all_windows.h"
#include "ui/keypad_all_frm.h"
#include "ui/pc_any_frm.h"
#include "settings/frm_config.h"
#include "settings/frm_setup.h"
#include "sale/recall_panels.h"
#include "core/settings_store.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "screen/modal_windows.h"
#include "payment/frm_money_chk.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "ui/display_amounts.h"
#include "ui/frm_display.h"
#include "ui/grid_routines.h"
#include "van/card_mirror.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QHelpEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <tuple>

namespace {

QString Name(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + u'@'
            + QString::number(quintptr(w), 16)
                                     : w->objectName();
}

QString Text(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString Caption(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    return {};
}

// Widgets a layout places, walking nested layouts.
void LaidOut(const QLayout* layout, QSet<const QWidget*>& out)
{
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget())
            out.insert(item->widget());
        else if (item->layout())
            LaidOut(item->layout(), out);
    }
}

// Inside a scrolled view (a grid's cells, a text box's page): the view clips it.
bool Scrolled(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
            return true;
    return false;
}

// A part of a control made of parts (a spin box's line, a grid's header and scroll bars).
bool Part(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// The width a text is painted in, to the pixel above: a view elides a text whose fractional
// width passes its room by a quarter pixel, which the rounded integer width hides.
int TextWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// The room a text box gives its text: its contents less the frame, the margins and the line
// edit's own two pixels a side.
int BoxRoom(const QLineEdit* box)
{
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->rect();
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    const QMargins m = box->textMargins();
    return contents.width() - m.left() - m.right() - 2 * 2;
}

// Cells of shown columns whose text is wider than the cell less the item's margins, in the first
// rows and the rows in view; one per column.
QStringList CutCells(const QTableView* grid)
{
    QStringList out;
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return out;
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    QList<int> rows;
    for (int r = 0; r < std::min(model->rowCount(), 100); ++r)
        rows << r;
    if (const int top = grid->rowAt(0); top >= 0) {
        const int bottom = grid->rowAt(grid->viewport()->height() - 1);
        for (int r = std::max(top, 100); r <= (bottom < 0 ? model->rowCount() - 1 : bottom); ++r)
            rows << r;
    }
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const int room = grid->columnWidth(c) - margin - (grid->showGrid() ? 1 : 0);
        for (const int r : rows) {
            if (grid->isRowHidden(r))
                continue;
            const QModelIndex i = model->index(r, c);
            const QString text = i.data(Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty())
                continue;
            const QVariant f = i.data(Qt::FontRole);
            const int need = TextWidth(f.isValid() ? f.value<QFont>() : grid->font(), text.trimmed());
            if (need > room) {
                out << QStringLiteral("%1 cell (%2,%3) \"%4\" is cut: %5 of %6 px")
                           .arg(Name(grid)).arg(r + 1).arg(c + 1).arg(text).arg(room).arg(need);
                break;
            }
        }
    }
    return out;
}

QStringList Faults(QWidget* window)
{
    QStringList out;
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(window->frameGeometry()))
        out << QStringLiteral("%1 %2 runs off the screen %3").arg(Name(window), Text(window->frameGeometry()), Text(screen));
    QList<QWidget*> parents{window};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || Scrolled(w, window) || Part(w, window))
            continue;
        parents << w;
        const QWidget* p = w->parentWidget();
        if (!p->rect().contains(w->geometry()))
            out << QStringLiteral("%1 %2 \"%3\" lies outside %4 %5")
                       .arg(Name(w), Text(w->geometry()), Caption(w), Name(p), Text(p->rect()));
        const auto* label = qobject_cast<const QLabel*>(w);
        if ((qobject_cast<const QAbstractButton*>(w) || (label && !label->wordWrap()))
            && w->width() < w->minimumSizeHint().width())
            out << QStringLiteral("%1 \"%2\" is cut: %3 of %4 px").arg(Name(w), Caption(w)).arg(w->width()).arg(w->minimumSizeHint().width());
        if (label && label->wordWrap() && label->textFormat() != Qt::RichText) {
            const QRect room = label->contentsRect();
            const QRect need = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text());
            if (need.width() > room.width() || need.height() > room.height())
                out << QStringLiteral("%1 \"%2\" is cut: %3 in %4").arg(Name(w), label->text(), Text(need), Text(room));
        }
        if (auto* grid = qobject_cast<const QTableView*>(w)) {
            if (grid->horizontalHeader()->length() > grid->viewport()->width())
                out << QStringLiteral("%1 columns %2 px in %3 px").arg(Name(w)).arg(grid->horizontalHeader()->length()).arg(grid->viewport()->width());
            out << CutCells(grid);
        }
        if (auto* box = qobject_cast<const QLineEdit*>(w); box && box->echoMode() == QLineEdit::Normal) {
            const int room = BoxRoom(box);
            const int need = TextWidth(box->font(), box->text());
            if (need > room)
                out << QStringLiteral("%1 \"%2\" is cut: %3 of %4 px").arg(Name(w), box->text()).arg(room).arg(need);
        }
        if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->text().trimmed().isEmpty() && b->icon().isNull())
            out << QStringLiteral("%1 %2 has no caption").arg(Name(w), Text(w->geometry()));
    }
    for (QWidget* p : parents) {
        QSet<const QWidget*> placed;
        LaidOut(p->layout(), placed);
        QList<QWidget*> kids;
        for (QObject* o : p->children())   // in stacking order, lowest first
            if (auto* k = qobject_cast<QWidget*>(o); k && !k->isWindow() && k->isVisibleTo(window))
                kids << k;
        for (qsizetype i = 0; i < kids.size(); ++i)
            for (qsizetype j = i + 1; j < kids.size(); ++j) {
                QWidget* low = kids[i];
                QWidget* high = kids[j];
                if (!low->geometry().intersects(high->geometry()))
                    continue;
                // A layout puts a panel over another control only in its very place, to cover it.
                const bool covers = high->geometry() == low->geometry() && high->autoFillBackground();
                if (placed.contains(low) && placed.contains(high) && !covers)
                    out << QStringLiteral("%1 \"%2\" and %3 \"%4\" overlap").arg(Name(low), Caption(low), Name(high), Caption(high));
                else if (!high->autoFillBackground() && !qobject_cast<QAbstractScrollArea*>(high))
                    out << QStringLiteral("%1 lies over %2 and lets it show through").arg(Name(high), Name(low));
            }
    }
    return out;
}

class ScreenFit : public SaleKeysTest {
protected:
    void SetUp() override
    {
        size_ = qEnvironmentVariable("ZEVPOS_FIT_SCREEN");
        if (size_.isEmpty())
            GTEST_SKIP() << "run by ctest on screens of given sizes (ZEVPOS_FIT_SCREEN)";
        SaleKeysTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createTables({"WatChitT", "WatGodsT", "WatGodsTSpeed"});
        // The recall panels open only where a recall exists: stand-ins, so their layout is seen.
        recallServices().RecallBySlipNo = [](frmMain&, const QString&) {};
        recallServices().RecallByApproval = [](frmMain&, const QString&) {};
        shots_ = QDir(qEnvironmentVariable("ZEVPOS_FIT_SHOTS", QDir::tempPath()));
        shots_.mkpath(QStringLiteral("."));
        goods(1, 11, QStringLiteral("8801234567890"), QStringLiteral("새우깡 대용량 봉지과자"), 1500);
        goods(2, 12, QStringLiteral("8801234567891"), QStringLiteral("생수 2L"), 900);
    }

    // The window's faults now, and its picture.
    void check(QWidget* window, const char* step)
    {
        QCoreApplication::processEvents();
        const QStringList faults = Faults(window);
        EXPECT_TRUE(faults.isEmpty()) << size_.toStdString() << ' ' << step << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
        const QString file = shots_.filePath(QStringLiteral("%1-%2.png").arg(size_, QString::fromLatin1(step)));
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }
    // Checked while open, then closed: the screen keeps the size it had.
    template <class Open, class Close>
    void panel(const char* step, QWidget* shown, Open open, Close close)
    {
        SCOPED_TRACE(step);
        const QSize before = w->size();
        open();
        ASSERT_TRUE(shown->isVisible());
        check(w.get(), step);
        close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(w->size(), before);
        EXPECT_TRUE(Faults(w.get()).isEmpty()) << step << " closed";
    }
    void esc(QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }

    // What a day of this terminal leaves for the windows to show: goods with long names and whole
    // barcodes, a sales partner, members with whole barcodes and mobile numbers, a slip of the
    // cashier with amounts in the millions, a held sale, the card network's log rows and a cash
    // drop. Every row is one the windows list (open slips, open held sales of this terminal).
    void fillDay()
    {
        CreateTables();
        EnsureMonthTables(2107);
        LoginUser.LogPsnKey = C(7);
        const QString day = QStringLiteral("20210715");
        const QString longName = QStringLiteral("푸른들 유기농 현미 찹쌀 오곡 혼합 5kg");
        goods(3, 1234567890, QStringLiteral("8809876543210"), longName, 128000);
        insert(QStringLiteral("GdsName"), {{"GnaGdsKey", C(3)}, {"GnaGdsName", longName}});
        goods(4, 88000100, QStringLiteral("8800010012346"), QStringLiteral("햇쌀 10kg"), 1000);
        insert(QStringLiteral("TrsCode"), {{"TcdKey", C(21)}, {"TcdNo", C(880012)}, {"TcdIO", 1},
                                           {"TcdName", QStringLiteral("푸른들 농산물 유통센터")},
                                           {"TcdPsn", QStringLiteral("박대표")}});
        insert(QStringLiteral("CstCode"), {{"CcdKey", C(5)}, {"CcdNo", C(10023)}, {"CcdBarcode", QStringLiteral("2900000100234")},
                                           {"CcdName", QStringLiteral("김푸른들")}, {"CcdHP", QStringLiteral("010-1234-5678")}});
        insert(QStringLiteral("CstCode"), {{"CcdKey", C(6)}, {"CcdNo", C(10024)}, {"CcdBarcode", QStringLiteral("2900000010123")},
                                           {"CcdName", QStringLiteral("이하나")}, {"CcdHP", QStringLiteral("010-3456-7890")}});
        for (const char* prefix : {"PanChit", "PanChitT"})
            insert(QString::fromLatin1(prefix) + QStringLiteral("2107"),
                   {{"PctDate", day}, {"PctChtNo", 1}, {"PctPosNo", 3}, {"PctPsnKey", C(7)}, {"PctHab", C(1537000)},
                    {"PctMoney", C(1537000)}, {"PctRGum", C(1537000)}, {"PctWrtTime", QStringLiteral("103000")},
                    {"PctSss3", 0}},
                   prefix);
        for (const char* prefix : {"PanGods", "PanGodsT"})
            for (const auto& [seq, key, su, danga] : {std::tuple{1, 3, 12, 128000}, std::tuple{2, 4, 1, 1000}})
                insert(QString::fromLatin1(prefix) + QStringLiteral("2107"),
                       {{"PcgDate", day}, {"PcgChtNo", 1}, {"PcgSeqNo", seq}, {"PcgGdsKey", C(key)}, {"PcgSu", C(su)},
                        {"PcgDanga", C(danga)}, {"PcgGum", C(su * danga)}},
                       prefix);
        insert(QStringLiteral("WatChitT"), {{"WctDate", day}, {"WctYear", 2021}, {"WctMon", 7}, {"WctDay", 15}, {"WctChtNo", 1},
                                            {"WctPosNo", 3}, {"WctPsnKey", C(7)}, {"WctHab", C(1537000)},
                                            {"WctWrtTime", QStringLiteral("103000")}, {"WctCstKey", C(5)}, {"WctSss2", 0},
                                            {"WctCommit", 0}});
        for (const auto& [seq, key, su, danga] : {std::tuple{1, 3, 12, 128000}, std::tuple{2, 4, 1, 1000}})
            insert(QStringLiteral("WatGodsT"), {{"WcgDate", day}, {"WcgYear", 2021}, {"WcgMon", 7}, {"WcgDay", 15}, {"WcgChtNo", 1},
                                                {"WcgSeqNo", seq}, {"WcgGdsKey", C(key)}, {"WcgSu", C(su)}, {"WcgDanga", C(danga)},
                                                {"WcgGum", C(su * danga)}});
        // The network's trace rows of the card sale, as a network without a known layout lists them.
        const char* const trace[] = {"KIS_Approval : 01537000", "KIS_Approval_OutRet", "KIS_Approval_OutRet_Ok"};
        for (int kind = 0; kind < 3; ++kind)
            insert(QStringLiteral("CardLog"), {{"ClgDate", day}, {"ClgTime", QStringLiteral("10300%1").arg(kind)}, {"ClgPosNo", 3},
                                               {"ClgGbn", kind}, {"ClgChtNo", kind + 1}, {"ClgData", QString::fromLatin1(trace[kind])}});
        insert(QStringLiteral("InitGumLog"), {{"IntDate", day}, {"IntSeqNo", 1}, {"IntPosNo", 3}, {"IntPsnKey", C(7)}, {"IntGuBun1", 2},
                                              {"IntWrtDate", day}, {"IntWrtTime", QStringLiteral("110000")},
                                              {"IntInitGum", C(500000)}, {"IntHab", C(1536000)}, {"IntNGum", C(2036000)},
                                              {"IntMidGum", C(1000000)}});
    }

    // Opens the named window through the registry and checks every window that comes up modally
    // while it is open (a window may open another at once), closing each in turn. False when the
    // opener showed no window.
    bool openRegistered(const QString& name)
    {
        QList<QWidget*> seen;
        QTimer probe;
        QDeadlineTimer bound(20000);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!m || !m->isVisible())
                return;
            if (!seen.contains(m)) {
                seen << m;
                const QByteArray step = "R-" + name.toLatin1() + (seen.size() > 1 ? "-" + QByteArray::number(seen.size()) : "");
                check(m, step.constData());
                m->reject();
            } else if (bound.hasExpired()) {
                m->hide();   // a window that keeps itself open after a close
            } else {
                m->reject();
            }
        });
        probe.start(20);
        try {
            ShowModalWindow(name, w.get());
        } catch (const std::exception& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.what();
        }
        return !seen.isEmpty();
    }

    QString size_;
    QDir shots_;
};

TEST_P(ScreenFit, EveryPanelAndWindowFitsTheScreen)
{
    using namespace platform;
    const QStringList wh = size_.split(u'x');
    ASSERT_EQ(wh.size(), 2);
    const QSize screen(wh[0].toInt(), wh[1].toInt());
    ASSERT_EQ(w->screen()->geometry().size(), screen) << "the offscreen platform's screen is not the one named";
    // The screen as loaded fills the screen, with two lines on it.
    scan(QStringLiteral("8801234567890"));
    scan(QStringLiteral("8801234567891"));
    EXPECT_EQ(w->frameGeometry(), w->screen()->availableGeometry());
    check(w.get(), "01-screen");

    panel("02-customer-F2", w->fraCST, [&] { press(vbKeyF2); }, [&] { esc(w->txtCstNo); });
    panel("03-approval-F11", w->fraCard, [&] { press(vbKeyF11); }, [&] { esc(w->txtCommitNo); });
    panel("04-approval-6000", w->fraCard, [&] { scan(QStringLiteral("6000")); }, [&] { esc(w->txtCommitNo); });
    panel("05-slip-8888", w->fraChtNo, [&] { scan(QStringLiteral("8888")); }, [&] { esc(w->txtChtNo); });
    panel("06-modify-Del", w->fraChtNoX, [&] { press(vbKeyDelete); }, [&] { esc(w->txtChtNoX); });
    panel("07-help", w->fraHelp, [&] { QTest::mouseClick(w->cmdHelp, Qt::LeftButton); },
          [&] { QTest::mouseClick(w->fraExitCmd, Qt::LeftButton); });

    // The windows over it, as the registry opens them (shown here without their own event loop).
    {
        frmWait board(w.get());
        board.Form_Load();
        board.show();
        check(&board, "08-held-sales-board");
    }
    {
        frmSpeedPrint reprint(w.get());
        reprint.Form_Load();
        reprint.show();
        check(&reprint, "09-quick-reprint");
    }
    {
        frmCash tender(w.get());
        tender.Form_Load();
        tender.show();
        check(&tender, "10-tender");
    }
    createTables({"PsnCode"});
    {
        frmTrsHelp partners(w.get());
        partners.show();
        check(&partners, "11-partner-lookup");
    }
    {
        frmCust customers(w.get());
        customers.show();
        check(&customers, "12-customer-lookup");
    }
    {
        KeyPadAllFrm keyboard;
        keyboard.show();
        check(&keyboard, "13-touch-keyboard");
    }
    createTables({"TrsPris", "TrsGods", "GdsAbcd", "BoxCode", "GdsLmip", "GdsLmch", "ExtCode", "ColSize"});
    {
        // The goods lookup with everything it can show at once: the list, the conditions panel
        // and the selected goods.
        HelpParams.Text = QStringLiteral("8801234567");
        GdsHelpFrm goods(w.get());
        goods.show();
        QCoreApplication::processEvents();
        goods.ChtTotalCmd_Click();
        goods.MoveSeltCmd_Click();
        goods.GdsSeltCmd_Click();
        ASSERT_TRUE(goods.GdsSetFme->isVisible());
        ASSERT_TRUE(goods.GdsSeltFme->isVisible());
        check(&goods, "14-goods-lookup");
        HelpParams.Text.clear();
    }
    {
        frmGdsHelp quick(w.get());
        quick.show();
        check(&quick, "15-quick-goods-search");
    }
    {
        HelpParams.Text.clear();
        TrsHelpFrm partners(w.get());
        partners.show();
        check(&partners, "16-partner-code-lookup");
    }
    {
        HelpParams.Text = QStringLiteral("새우");   // a first search, not the go-directly box
        CstHelpFrm customers(w.get());
        customers.show();
        check(&customers, "17-customer-code-lookup");
    }
    {
        HelpParams.Text.clear();
        HelpParams.Category = 101;
        ExtHelpFrm codes(w.get());
        codes.show();
        check(&codes, "18-extra-code-lookup");
    }
    {
        DirectGoFrm box(w.get());
        box.show();
        check(&box, "19-go-directly");
    }
    {
        frmSetup setup(w.get());
        setup.show();
        check(&setup, "20-settings");
        setup.JangbiCmd_Click();
        check(&setup, "21-settings-device-notes");
    }
    {
        PcAnyFrm remote(w.get());
        remote.show();
        check(&remote, "22-remote-support");
    }
    {
        // The older settings window releases MainConn when it goes: last.
        frmConfig config(w.get());
        config.show();
        check(&config, "23-older-settings");
    }
    EXPECT_TRUE(Faults(w.get()).isEmpty());
}

TEST_P(ScreenFit, EveryRegisteredWindowFitsTheScreen)
{
    fillDay();
    const QStringList before = RegisteredWindows();
    RegisterAllWindows();
    QStringList names = RegisteredWindows();
    ASSERT_GE(names.size(), 40) << names.join(u' ').toStdString();
    // The exchange windows copy tables as they open: last, so the others see the day as filled.
    std::stable_partition(names.begin(), names.end(), [](const QString& n) {
        return !n.startsWith(u"frmMsg") && n != u"frmDataRebuild";
    });
    QStringList shown, none;
    for (const QString& name : names) {
        // The closing reports go to the printer; they have no window.
        if (name.startsWith(u"Print"))
            continue;
        SCOPED_TRACE(name.toStdString());
        HelpParams.Text.clear();
        (openRegistered(name) ? shown : none) << name;
        EXPECT_TRUE(Faults(w.get()).isEmpty()) << name.toStdString() << " closed";
    }
    // Windows that show nothing on a fresh day say why (a message) and open no window.
    std::cout << "windows shown: " << shown.join(u' ').toStdString() << "\nwithout a window: "
              << none.join(u' ').toStdString() << std::endl;
    EXPECT_GE(shown.size(), 30);
    // The other tests of this program open placeholders where this one registered windows.
    for (const QString& name : RegisteredWindows())
        if (!before.contains(name))
            RegisterModalWindow(name, {});
}

TEST_P(ScreenFit, AStoredSettingKeepsTheDesignSize)
{
    // "giSetFormFixed" 1: 15480 by 11200 twips on a screen larger than 1024 by 768; a screen of
    // exactly 1024 by 768 is not sized, and the window as laid out still fits on it.
    SaveSetting(QStringLiteral("giSetFormFixed"), QStringLiteral("1"));
    frmMain fixed;
    fixed.Form_Load();
    fixed.show();
    if (size_ == u"1280x1024") {
        EXPECT_EQ(fixed.size(), QSize(1032, 746));
    }
    EXPECT_LE(fixed.width(), 1032);
    check(&fixed, "11-design-size");
}

// The customer display filling its monitor (ctest runs this one at 800x600 as well), with a sale
// of long names and amounts in the millions, a member with every field, the store's messages,
// and each payment panel in turn: every panel whole beside the member, the goods names whole,
// the movie over nothing.
TEST_P(ScreenFit, TheCustomerDisplayWithEachPanel)
{
    createTables({"ZevRegistry"});
    for (int i = 1; i <= 5; ++i)
        insert(QStringLiteral("ZevRegistry"), {{"RegKey", QStringLiteral("PosPrnMsg%1").arg(i)},
                                               {"RegChar", QStringLiteral("%1. 매주 수요일은 푸른들 농산물 할인의 날입니다").arg(i)}});
    platform::SpreadGrid sales;
    sales.setMaxCols(22);
    sales.setMaxRows(3);
    const QStringList lines[] = {
        {QStringLiteral("푸른들 유기농 현미 찹쌀 오곡 혼합 5kg"), QStringLiteral("12"), QStringLiteral("128000"), QStringLiteral("1536000")},
        {QStringLiteral("생수 2L"), QStringLiteral("120"), QStringLiteral("900"), QStringLiteral("108000")},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            GridSet(sales, r + 1, c + 2, lines[r][c]);
    frmDisplay display([&sales] { return DisplaySource{&sales, QStringLiteral("2021-07-15"), QStringLiteral("10:30:00")}; });
    CurrentCstRec.CcdKey = C(5);
    CurrentCstRec.CcdNo = C(10023);
    CurrentCstRec.CcdName = QStringLiteral("김푸른들");
    CurrentCstRec.CcdDegree = 4;
    CurrentCstRec.CcdBarcode = QStringLiteral("2900000100234");
    CurrentCstRec.CcdTel = QStringLiteral("02-1234-5678");
    CurrentCstRec.CcdHp = QStringLiteral("010-1234-5678");
    CurrentCstRec.CcdJuso = QStringLiteral("서울시 강남구 테헤란로 123");
    CurrentCstRec.CcdVelda = C(1234000);
    CurrentCstRec.CcdLpdate = QStringLiteral("20210714");
    DisplayAmounts.Total = C(1644000);
    DisplayAmounts.Received = C(2000000);
    DisplayAmounts.Change = C(356000);
    auto fillPanels = [] {
        TenderMirror.fill(C(1644000));
        CardMirror = {QStringLiteral("123456******3456"), QStringLiteral("00"), C(1644000), QStringLiteral("30012345"),
                      QStringLiteral("신한카드"), QStringLiteral("20210715"), QStringLiteral("승인"), QString(),
                      QStringLiteral("01"), QStringLiteral("신한카드"), QStringLiteral("01"), QStringLiteral("신한카드"),
                      QStringLiteral("0012345678"), QStringLiteral("정상승인")};
        CashReceiptMirror = {QStringLiteral("01012345678"), C(1644000), QStringLiteral("123456789"), QStringLiteral("20210715"), 1};
    };
    display.setGeometry(w->screen()->geometry());
    display.show();
    struct Step {
        const char* name;
        PaymentWindowMarksRec marks;
        int16_t sign;
        QGroupBox* shown;
    };
    const Step steps[] = {
        {"D1-display-sale", {0, 0, 0, 0}, 0, nullptr},
        {"D2-display-cash", {1, 0, 0, 0}, 0, display.fraCash},
        {"D3-display-card", {1, 1, 0, 0}, 0, display.fraCard},
        {"D4-display-card-sign", {1, 1, 0, 0}, 1, display.SignPleaseFme},
        {"D5-display-card-cancel", {0, 0, 1, 0}, 0, display.fraCard2},
        {"D6-display-cash-receipt", {1, 0, 0, 1}, 0, display.fraMoney},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        fillPanels();
        PaymentWindowMarks = step.marks;
        SignPadState = step.sign;
        display.Timer1_Timer();
        if (step.shown) {
            ASSERT_TRUE(step.shown->isVisible());
        }
        ASSERT_EQ(display.lblCcdBarcode->text(), QStringLiteral("290 0000 10023 4"));
        check(&display, step.name);
    }
    ClearPaymentWindowMarks();
    TenderMirror.fill(Currency());
    ClearCardMirror();
    CashReceiptMirror = {};
    ClearCurrentCstRec();
    ClearDisplayAmounts();
    SignPadState = 0;
}

INSTANTIATE_TEST_SUITE_P(Db, ScreenFit, ::testing::Values(DbEngine::SQLite), TestEngineName);

// A store's catalogue named as a grocery names its goods, found by a word in the middle or at the
// end of long names, with a partner, sizes, stock and three prices filled in, and customers with
// long addresses: the goods lookup and the customer picker show every name and address whole
// (the searched word with them), their columns inside the list. Both engines: the lookup's
// statement differs by engine.
class ScreenFitLongNames : public ScreenFit {
protected:
    // As check, but a cell of a column the window lets give way may be cut when its whole text
    // shows as the cell's tooltip.
    void checkGivingWay(QWidget* window, QTableView* grid, const QSet<int>& giveWay, const char* step)
    {
        QCoreApplication::processEvents();
        static const QRegularExpression cut(QStringLiteral("^vaSpread1 cell \\((\\d+),(\\d+)\\) \"(.*)\" is cut"));
        QStringList faults;
        for (const QString& f : Faults(window)) {
            const QRegularExpressionMatch m = cut.match(f);
            if (!m.hasMatch() || !giveWay.contains(m.captured(2).toInt())) {
                faults << f;
                continue;
            }
            const QRect cell = grid->visualRect(grid->model()->index(m.captured(1).toInt() - 1, m.captured(2).toInt() - 1));
            QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(grid->viewport(), &help);
            if (QToolTip::text() != m.captured(3).trimmed())
                faults << f + QStringLiteral(", its tooltip \"%1\"").arg(QToolTip::text());
        }
        EXPECT_TRUE(faults.isEmpty()) << size_.toStdString() << ' ' << step << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        const QString file = shots_.filePath(QStringLiteral("%1-%2.png").arg(size_, QString::fromLatin1(step)));
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }
};

TEST_P(ScreenFitLongNames, TheGoodsLookupAndTheCustomerPickerShowNamesWhole)
{
    createTables({"TrsPris", "TrsGods", "GdsAbcd", "BoxCode", "GdsLmip", "GdsLmch", "ExtCode", "ColSize", "PsnCode"});
    insert(QStringLiteral("TrsCode"), {{"TcdKey", C(31)}, {"TcdNo", C(880031)}, {"TcdIO", 1},
                                       {"TcdName", QStringLiteral("고을식품 농업회사법인")}});
    const QString names[] = {
        QStringLiteral("고을 가정용 유기농 배추김치 포기김치 10kg"), QStringLiteral("해나루 국산콩 부침두부 찌개용 유기농"),
        QStringLiteral("푸른들 유기농 현미 찹쌀 오곡 혼합 5kg"),     QStringLiteral("맑은샘 제주 삼다 먹는샘물 2L 유기농"),
        QStringLiteral("고을 가정용 유기농 열무물김치 2.5kg"),        QStringLiteral("산들애 무농약 어린잎 채소 모둠 유기농"),
    };
    int key = 100;
    for (int round = 0; round < 5; ++round)
        for (const QString& name : names) {
            ++key;
            insert(QStringLiteral("GdsCode"),
                   {{"GcdKey", C(key)}, {"GcdNo", C(2000000 + key)}, {"GcdBarcode", QStringLiteral("880%1").arg(9876500000 + key)},
                    {"GcdName", QStringLiteral("%1 %2").arg(round + 1).arg(name)}, {"GcdKyg", QStringLiteral("10kg×2입")},
                    {"GcdBoxSu", C(12)}, {"GcdDanwi", QStringLiteral("BOX")}, {"GcdMeipKey", C(31)},
                    {"GcdMech", C(128000)}, {"GcdMech2", C(126500)}, {"GcdMech3", C(125000)}});
        }
    for (int i = 1; i <= 30; ++i)
        insert(QStringLiteral("CstCode"),
               {{"CcdKey", C(100 + i)}, {"CcdNo", C(20000 + i)}, {"CcdBarcode", QStringLiteral("29000002%1").arg(10000 + i)},
                {"CcdName", QStringLiteral("김푸른들%1").arg(i)}, {"CcdTel", QStringLiteral("02-1234-5678")},
                {"CcdHP", QStringLiteral("010-1234-5678")},
                {"CcdJuso", QStringLiteral("서울특별시 강남구 테헤란로 123길 45, 푸른빌딩 %1층").arg(i)}});
    // A list of short names opened and closed first: the widths fitted to it are stored at the
    // close, but as no width the cashier set, so the next list's long names show whole.
    for (int i = 1; i <= 3; ++i)
        insert(QStringLiteral("GdsCode"), {{"GcdKey", C(900 + i)}, {"GcdNo", C(3000000 + i)}, {"GcdName", QStringLiteral("콩나물 %1").arg(i)},
                                           {"GcdMech", C(1000)}});
    {
        HelpParams.Text = QStringLiteral("콩나물");
        GdsHelpFrm shortList(w.get());
        shortList.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(shortList.vaSpread1->maxRows(), 3);
        shortList.close();
    }
    {
        HelpParams.Text = QStringLiteral("유기농");
        GdsHelpFrm goods(w.get());
        goods.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(goods.vaSpread1->maxRows(), 30);
        // The repeated prices, the purchase price, the date, the partner, the pack, the stock, the
        // unit and the size may give way; the number, the name and the barcode never.
        checkGivingWay(&goods, goods.vaSpread1, {20, 19, 17, 14, 6, 7, 10, 9, 4}, "24-goods-lookup-long-names");
        HelpParams.Text.clear();
    }
    {
        frmCust customers(w.get());
        customers.show();
        QCoreApplication::processEvents();
        ASSERT_GE(customers.vaSpread1->maxRows(), 30);
        checkGivingWay(&customers, customers.vaSpread1, {8, 5}, "25-customer-picker-long-addresses");
        // The picker lists as many customers as the screen has room for, not nine.
        const int shown = customers.vaSpread1->viewport()->height() / customers.vaSpread1->rowHeight(0);
        EXPECT_GE(shown, 20) << size_.toStdString();
    }
}

// A store's list of a thousand goods read a page at a time, the longest names at its end: at the
// list's end each name shows whole, as the first page's do.
TEST_P(ScreenFitLongNames, TheGoodsLookupShowsALongerNameFarDownTheListWhole)
{
    createTables({"TrsPris", "TrsGods", "GdsAbcd", "BoxCode", "GdsLmip", "GdsLmch", "ExtCode", "ColSize", "PsnCode"});
    const int count = 1100;
    for (int i = 1; i <= count; ++i) {
        // By name and by number alike, the long names come last.
        const QString name = i > count - 10 ? QStringLiteral("해나루 국산콩 부침두부 찌개용 유기농 대용량 %1").arg(i)
                                            : QStringLiteral("가람 유기농 두부 %1").arg(i);
        const int key = 10000 + i;
        insert(QStringLiteral("GdsCode"), {{"GcdKey", C(key)}, {"GcdNo", C(2000000 + key)},
                                           {"GcdBarcode", QStringLiteral("880%1").arg(9876500000 + key)},
                                           {"GcdName", name}, {"GcdMech", C(1200)}});
    }
    HelpParams.Text = QStringLiteral("유기농");
    GdsHelpFrm goods(w.get());
    goods.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(goods.vaSpread1->maxRows(), GdsHelpFrm::FirstPageRows());
    checkGivingWay(&goods, goods.vaSpread1, {20, 19, 17, 14, 6, 7, 10, 9, 4}, "26-goods-lookup-first-page");
    goods.GdsEndCmd->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(goods.vaSpread1->maxRows(), count);
    ASSERT_EQ(goods.vaSpread1->activeRow(), count);
    checkGivingWay(&goods, goods.vaSpread1, {20, 19, 17, 14, 6, 7, 10, 9, 4}, "27-goods-lookup-list-end");
    HelpParams.Text.clear();
}

INSTANTIATE_TEST_SUITE_P(Db, ScreenFitLongNames, ::testing::ValuesIn(TestEngines()), TestEngineName);

} // namespace
