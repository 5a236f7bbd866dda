/*
 * Stands in for four payment components, all driven by one shared script that holds both the
 * answers to give and the requests received. A simulator records its request first and then reads
 * the script, so failed exchanges are recorded too. The KIS agent and the NICE library answer
 * within the call, while the signature pad and the SMARTRO control raise their events later
 * through the event loop, which must therefore be running. Call ResetScript between tests, because
 * script and records outlive the component objects.
 */
#include "van_sim.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "platform/services.h"
#include "van/van_reply.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace van::sim {
namespace {

// The agent's error when its own wait for the network ends.
constexpr long kErrKisAgentTimeout = 9810;

Script& TheScript()
{
    static Script s;
    return s;
}

// The simulators answer with the clock's date and time, as a network does.
QString Now(const char16_t* format)
{
    return platform::Now().toString(QString::fromUtf16(format));
}

// Appends the low bytes of v, lowest first, as BMP headers need: 54 in 4 bytes becomes 36 00 00 00
// in hex.
void Put(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

class KisAgentSim : public KisPosAgent {
public:
    void Execute() override
    {
        Script& s = CurrentScript();
        s.kisRequests.push_back(props_);
        // Asked to take the signature itself, the agent leaves its image where it was told.
        if (prop(kKisSignYn) == u"Y" && !prop(kKisSignPath).isEmpty() && WriteSignatureImage(prop(kKisSignPath)))
            s.images << prop(kKisSignPath);
        // Thrown after the request is recorded and before any reply property is set, so the caller
        // sees a request that went out without an answer.
        if (s.kisAnswer == KisAnswer::Late)
            throw PosError(kErrKisAgentTimeout, QStringLiteral("KIS 에이전트 응답 시간 초과"), PosError::Device);
        if (s.kisAnswer == KisAnswer::Unreadable) {
            setProp(kKisReplyCode, QStringLiteral("\x01?\x7F"));
            setProp(kKisStatus, QStringLiteral("-1"));
            return;
        }
        // A BC card, under the code this network gives BC ("0001"), as the closing report counts it.
        const std::map<int, QString> approval = {
            {kKisTerminalNo, QStringLiteral("DAN1234")},   {kKisCardNo, QStringLiteral("9410851234567890")},
            {kKisReplyInstalments, prop(kKisInstalments)}, {kKisReplyAmount, prop(kKisAmount)},
            {kKisApprovalNo, QStringLiteral("30012345")},  {kKisApprovalDate, Now(u"yyMMdd")},
            {kKisAcquirerCode, QStringLiteral("0001")},    {kKisAcquirerName, QStringLiteral("비씨")},
            {kKisIssuerName, QStringLiteral("비씨카드")},  {kKisMerchantNo, QStringLiteral("00951234")},
            {kKisMessage1, QStringLiteral("정상승인")},    {kKisMessage2, QString()},
        };
        for (const auto& [n, v] : approval)
            setProp(n, v);
        // Cash receipts ("CC" issue, "CR" cancel) answer with the identity they were given.
        if (prop(kKisTranCode) == u"CC" || prop(kKisTranCode) == u"CR")
            setProp(kKisCardNo, prop(kKisIdNo));
        // Later writes win: the approval values, then the cash receipt identity, then the script's
        // own properties. Reply code and status come last, so they are set through kisReplyCode
        // and kisStatus, not through kisReply.
        for (const auto& [n, v] : s.kisReply)
            setProp(n, v);
        setProp(kKisReplyCode, s.kisReplyCode);
        setProp(kKisStatus, QString::number(s.kisStatus));
    }
};

class KisPadSim : public KisSignPad {
public:
    void OpenPort(int) override {}
    void SetBaud(int) override {}
    void Start(const QString& cardText, const QString& infoText) override
    {
        CurrentScript().padTexts << cardText + u'|' + infoText;
        // Start returns before the signal is raised, and the script is read only then, so a change
        // made in between still counts. With this as context, a deleted pad raises nothing.
        QTimer::singleShot(0, this, [this] {
            switch (CurrentScript().pad) {
            case PadAnswer::Signed: emit Signed(); break;
            case PadAnswer::Error: emit PadError(); break;
            case PadAnswer::Silent: break;
            }
        });
    }
    void SaveImage(const QString&, const QString&, const QString& path) override
    {
        if (WriteSignatureImage(path))
            CurrentScript().images << path;
    }
    void StartNumberEntry() override
    {
        QTimer::singleShot(0, this, [this] {
            if (CurrentScript().pad == PadAnswer::Silent)
                return;
            // Stored before the signal, so a slot can call EnteredNumber at once.
            number_ = CurrentScript().padNumber;
            emit NumberEntered();
        });
    }
    QString EnteredNumber() override { return number_; }

private:
    QString number_;
};

class VcatSim : public SmtVcat {
public:
    // Answers within the call and sets field 25 alone; other fields of an earlier reply stay
    // readable.
    int16_t Exchange(const QString&, int32_t, int32_t) override
    {
        Script& s = CurrentScript();
        s.vcatRequests.push_back(request_);
        reply_[25] = s.workingKeyField25;
        return s.workingKeyResult;
    }
    void ClearRequest() override { request_.clear(); }
    void SetField(int16_t index, const QString& value) override { request_[index] = value; }
    QString ReplyField(int16_t index) override
    {
        const auto it = reply_.find(index);
        return it == reply_.end() ? QString() : it->second;
    }
    void Send(const QString&, int32_t, int32_t) override
    {
        CurrentScript().vcatRequests.push_back(request_);
        // The request is recorded at once, but answer reads request_ when the event loop runs it.
        // Clearing or changing fields in between alters the answer, not the record.
        QTimer::singleShot(0, this, [this] { answer(); });
    }
    int32_t EncryptImage(const QString& workingKey, const QString& keyIndex, const QString& path, QString& outA,
                         QString& outB) override
    {
        // A missing image gives -1 whatever the script says. The outputs are filled only for a
        // positive result: a 102-byte image gives "102" in outA, and outB joins the key index, the
        // key's first four characters and SIGN with colons.
        const int32_t result = QFileInfo(path).isFile() ? CurrentScript().encryptResult : -1;
        if (result > 0) {
            outA = QStringLiteral("%1").arg(QFileInfo(path).size());
            outB = keyIndex + u':' + workingKey.left(4) + QStringLiteral(":SIGN");
        }
        return result;
    }
    int16_t ErrorNumber() override { return errorNo_; }

private:
    void answer()
    {
        const Script& s = CurrentScript();
        // Status events come first in each case, even when silence or an error event follows.
        for (const QString& status : s.vcatStatuses)
            emit OnStatus(status);
        if (s.vcat == VcatAnswer::Silent)
            return;
        if (s.vcat == VcatAnswer::ErrorEvent) {
            // Set before the event, so a handler can ask for ErrorNumber straight away.
            errorNo_ = s.vcatErrorNo;
            emit OnError();
            return;
        }
        // Cash receipts carry "02" in field 2 and answer with the identity number they were given.
        const bool cash = request_[2] == u"02";
        // Replaces the whole map, so nothing of an earlier reply, such as field 25, is left. A
        // request field that was never set reads as empty here.
        reply_ = {
            {17, s.vcatReplyCode},
            {3, cash ? request_[68] : QStringLiteral("9410851234567890")},
            {18, s.vcatReplyCode == u"00" ? QStringLiteral("정상승인") : QStringLiteral("거래거절")},
            {4, request_[3]},
            {8, QStringLiteral("30012345")},
            {9, Now(u"yyyyMMdd")},
            {10, Now(u"HHmmss")},
            {12, QStringLiteral("00951234")},
            {13, QStringLiteral("DAN1234")},
            // SMARTRO's code for BC.
            {14, QStringLiteral("0400비씨카드        ")},
            {15, QStringLiteral("0400비씨            ")},
            {20, QStringLiteral("감사합니다")},
        };
        for (const auto& [n, v] : s.vcatReply)
            reply_[n] = v;
        emit OnReply();
    }

    std::map<int, QString> request_;
    std::map<int, QString> reply_;
    int16_t errorNo_ = 0;
};

class NiceSim : public NiceVcat {
public:
    int32_t NICEVCAT(const QByteArray& request, Buffer& buffer) override
    {
        Script& s = CurrentScript();
        s.niceRequests.push_back(request);
        // Any result but 1 returns with the buffer untouched.
        if (s.niceResult != 1)
            return s.niceResult;
        // A copy, so the blank time in the script stays blank and each call fills in its own.
        QStringList fields = s.niceFields;
        // The approval's date and time: today's, unless the script gives its own.
        if (fields.size() > 8 && fields[8].isEmpty() && fields.value(2) == u"0000")
            fields[8] = Now(u"yyMMddHHmmss");
        QString reply;
        for (const QString& f : fields)
            reply += f + QChar(28);
        // The limit counts bytes after conversion, so a long reply may end in the middle of a
        // two-byte character. No closing zero is written; bytes after the reply stay as the caller
        // left them.
        const QByteArray bytes = ToCp949(reply).left(NiceVcat::kBufferSize - 1);
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        return 1;
    }
};

} // namespace

// 42 + 16 + 2 = 60 characters, so counted from 0 the key starts at 42 and the index at 58.
QString Script::GoodWorkingKeyField()
{
    return QString(42, u'0') + QStringLiteral("A1B2C3D4E5F60718") + QStringLiteral("07");
}

// Field n of the list below sits at index n - 1: the blank field 9 is index 8, which NICEVCAT
// fills with the time when index 2 holds 0000.
QStringList Script::ApprovedNiceFields()
{
    // 1 kind, 2 type, 3 reply code, 4 amount, 7 instalments, 8 approval number, 9 date and time
    // (blank: the clock's at the call), 11 issuer,
    // 12 acquirer code (NICE's for BC), 13 acquirer, 14 merchant, 15 terminal, 17 message.
    return {QStringLiteral("0210"), QStringLiteral("10"), QStringLiteral("0000"), QStringLiteral("7000"), QString(),
            QString(), QStringLiteral("00"), QStringLiteral("30012345"), QString(),
            QString(), QStringLiteral("비씨카드"), QStringLiteral("0001"), QStringLiteral("비씨"),
            QStringLiteral("00951234"), QStringLiteral("DAN1234"), QString(), QStringLiteral("정상승인")};
}

Script& CurrentScript()
{
    return TheScript();
}

// Assigns in place, so references from CurrentScript stay valid. Recorded requests go too, but
// existing simulators keep the fields they hold.
void ResetScript()
{
    TheScript() = Script{};
}

// With KisAnswer::Late the PosError from Execute passes through to the caller instead of a return
// value.
bool Answer(KisPosAgent& agent)
{
    auto* sim = dynamic_cast<KisAgentSim*>(&agent);
    if (sim)
        sim->Execute();
    return sim;
}

int16_t AnswerWorkingKey(SmtVcat& vcat)
{
    auto* sim = dynamic_cast<VcatSim*>(&vcat);
    return sim ? sim->Exchange(QString(), 0, 30) : int16_t(0);
}

// True means only that an answer is scheduled; a silent script also returns true and raises no
// reply.
bool Answer(SmtVcat& vcat)
{
    auto* sim = dynamic_cast<VcatSim*>(&vcat);
    if (sim)
        sim->Send(QString(), 0, 30);
    return sim;
}

int32_t Answer(NiceVcat& nice, const QByteArray& request, NiceVcat::Buffer& buffer)
{
    auto* sim = dynamic_cast<NiceSim*>(&nice);
    return sim ? sim->NICEVCAT(request, buffer) : 0;
}

ComponentMakers Makers()
{
    return {
        [] { return std::unique_ptr<KisPosAgent>(new KisAgentSim); },
        [] { return std::unique_ptr<KisSignPad>(new KisPadSim); },
        [] { return std::unique_ptr<SmtVcat>(new VcatSim); },
        [] { return std::unique_ptr<NiceVcat>(new NiceSim); },
    };
}

void RegisterSimulators()
{
    van::RegisterSimulators(Makers());
}

bool WriteSignatureImage(const QString& path)
{
    // 8 x 2 pixels, 24 bits, a dark stroke on white: rows padded to 4 bytes.
    constexpr int w = 8;
    constexpr int h = 2;
    // Rounds up to a multiple of 4: 8 pixels take 24 bytes and need no padding, while 5 pixels
    // would take 15 and be padded to 16.
    constexpr int rowBytes = (w * 3 + 3) / 4 * 4;
    QByteArray b("BM");
    // The format fixes the order and width of these values: 14 bytes of file header and 40 of
    // image header put the pixels at byte 54, and 2 rows of 24 bytes make 102 in all.
    Put(b, 54 + rowBytes * h, 4);
    Put(b, 0, 4);
    Put(b, 54, 4);
    Put(b, 40, 4);
    Put(b, w, 4);
    Put(b, h, 4);
    Put(b, 1, 2);
    Put(b, 24, 2);
    Put(b, 0, 4);
    Put(b, rowBytes * h, 4);
    Put(b, 2835, 4);
    Put(b, 2835, 4);
    Put(b, 0, 4);
    Put(b, 0, 4);
    // x / 3 is the pixel a byte belongs to, so row 0 is dark at pixels 2 and 5 and row 1 at 3 and
    // 6. A positive height means the bottom row is stored first.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < rowBytes; ++x)
            b.append(char(x / 3 == y + 2 || x / 3 == y + 5 ? 0x00 : 0xFF));
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier image as
    // it was.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size() && f.commit();
}

} // namespace van::sim
