#pragma once
// The card networks' components on the POS: the KIS agent and its sign pad, the SMARTRO terminal
// control and the NICE terminal library. The payment dialogs drive them by the numbers the
// networks gave them; each dialog makes its own instances. None of them has a Linux build, so by
// default every call raises a clear error that the dialog shows as a failed request; the setting
// "giSetVanSim" (non-zero) chooses simulators instead, where the program has registered them (the
// demo store and the tests).
// What a dialog fills and reads is public; the members that send are private: only the roads'
// own steps (defined with the roads, which only the journal's target links) run them.
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace van {

// Error numbers of a component that is not there.
constexpr long kErrNoComponent = 429;   // the control cannot be created
constexpr long kErrNoLibrary = 53;      // the library file is missing

// Properties of the KIS agent, by number.
enum KisProp : int {
    kKisServerIp = 1, kKisServerPort = 2, kKisTranCode = 3, kKisInstalments = 4, kKisAmount = 5, kKisVat = 6,
    kKisCancelDate = 8, kKisCancelNo = 9, kKisTerminalNo = 11, kKisReplyCode = 12, kKisCardNo = 14,
    kKisReplyInstalments = 15, kKisReplyAmount = 16, kKisApprovalNo = 20, kKisApprovalDate = 21,
    kKisAcquirerCode = 24, kKisAcquirerName = 25, kKisIssuerName = 27, kKisMerchantNo = 28, kKisStatus = 30,
    kKisMessage1 = 31, kKisMessage2 = 32, kKisIdNo = 36, kKisSignYn = 37, kKisSignPath = 38,
    kKisChequeNo = 40, kKisChequeDate = 41, kKisChequeKind = 42, kKisAccountNo = 43,
};

// The KIS agent control: the request and the answer are its numbered properties.
class KisPosAgent : public QObject {
    Q_OBJECT
public:
    // Method 33: drops the previous request and answer.
    virtual void Reset() { props_.clear(); }

    void setProp(int n, const QString& value) { props_[n] = value; }
    QString prop(int n) const;
    // Property 30 and the like as a number (0 when empty or not a number).
    int propNumber(int n) const { return prop(n).trimmed().toInt(); }
    const std::map<int, QString>& props() const { return props_; }

    bool visible = false;

protected:
    std::map<int, QString> props_;

private:
    // Method 34: runs the exchange; returns when the agent is done (it reads the card and, when
    // asked, takes the signature itself).
    virtual void Execute() = 0;
    friend void RunKisExchange(KisPosAgent& agent);
};

// The KIS sign pad control (KisvanMS3).
class KisSignPad : public QObject {
    Q_OBJECT
public:
    virtual void OpenPort(int portNo) = 0;                                      // method 4
    virtual void SetBaud(int baud) = 0;                                         // method 5
    virtual void Start(const QString& cardText, const QString& infoText) = 0;   // method 6
    // Method 9: saves the signature just taken as an image file at `path`.
    virtual void SaveImage(const QString& cardText, const QString& infoText, const QString& path) = 0;
    // Method 11: the customer types a number on the pad (a cash receipt's identity); event 10
    // tells it is done and property 1 holds it.
    virtual void StartNumberEntry() = 0;
    virtual QString EnteredNumber() = 0;

    bool visible = false;

signals:
    void Signed();     // event 14: the customer has finished signing
    void PadError();   // event 9
    void NumberEntered();   // event 10
};

// The SMARTRO terminal control (SmtSndRcvVCAT). Replies come as events through the event loop.
class SmtVcat : public QObject {
    Q_OBJECT
public:
    virtual void ClearRequest() = 0;                                    // method 2
    virtual void SetField(int16_t index, const QString& value) = 0;     // method 3
    virtual QString ReplyField(int16_t index) = 0;                      // method 4 (1, index)
    // Method 6: encrypts the image at `path` with the working key; fills the two outputs; > 0 is
    // success.
    virtual int32_t EncryptImage(const QString& workingKey, const QString& keyIndex, const QString& path,
                                 QString& outA, QString& outB) = 0;
    virtual int16_t ErrorNumber() = 0;                                  // method 7

    bool visible = false;

signals:
    void OnError();                          // event 9
    void OnReply();                          // event 10
    void OnStatus(const QString& status);    // event 11 ("1M": waiting for a magnetic card)

private:
    // Method 1: a synchronous exchange (the working-key request); 1 = completed.
    virtual int16_t Exchange(const QString& serverIp, int32_t port, int32_t seconds) = 0;
    // Method 5: starts the exchange; its end is event 10 (reply) or event 9 (error).
    virtual void Send(const QString& serverIp, int32_t port, int32_t seconds) = 0;
    friend int16_t RunVcatExchange(SmtVcat& vcat, const QString& serverIp, int32_t port, int32_t seconds);
    friend void RunVcatSend(SmtVcat& vcat, const QString& serverIp, int32_t port, int32_t seconds);
};

// The NICE terminal library: one call, the request in code page 949 and a 1025-byte reply area.
class NiceVcat {
public:
    static constexpr int kBufferSize = 1025;
    using Buffer = std::array<char, kBufferSize>;
    virtual ~NiceVcat() = default;

private:
    // 1 = the exchange completed and the reply is in the buffer.
    virtual int32_t NICEVCAT(const QByteArray& request, Buffer& buffer) = 0;
    friend int32_t RunNiceCall(NiceVcat& nice, const QByteArray& request, Buffer& buffer);
};

// What a registered set of simulators makes. Every maker must be set.
struct ComponentMakers {
    std::function<std::unique_ptr<KisPosAgent>()> kisAgent;
    std::function<std::unique_ptr<KisSignPad>()> kisPad;
    std::function<std::unique_ptr<SmtVcat>()> vcat;
    std::function<std::unique_ptr<NiceVcat>()> nice;
};
// Makes simulators available; they are used only while "giSetVanSim" is non-zero. An empty set
// takes them away again.
void RegisterSimulators(const ComponentMakers& makers);
// True when the setting chooses simulators and some are registered (read at every call).
bool SimulatorsChosen();
// True when an approval on the road of `vanKind` (giSetVan) comes from a simulator: the KIS,
// SMARTRO and NICE roads while SimulatorsChosen(); the KICC road always reaches an agent.
bool SimulatedRoad(int16_t vanKind);

// A dialog's components: the simulators when chosen, otherwise the unavailable ones.
std::unique_ptr<KisPosAgent> MakeKisPosAgent();
std::unique_ptr<KisSignPad> MakeKisSignPad();
std::unique_ptr<SmtVcat> MakeSmtVcat();
std::unique_ptr<NiceVcat> MakeNiceVcat();

} // namespace van
