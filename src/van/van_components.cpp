#include "van/van_components.h"

#include "core/pos_error.h"
#include "core/settings_store.h"
#include "van/van_steps.h"

namespace van {
namespace {

ComponentMakers& Registered()
{
    // A function static is built on first use, so registering works even during the start-up of
    // other static objects.
    static ComponentMakers makers;
    return makers;
}

// Being marked as never returning lets the overrides with a result, such as EnteredNumber, end
// without a return statement.
[[noreturn]] void NoComponent(const char* name)
{
    throw PosError(kErrNoComponent,
                   QStringLiteral("ActiveX component can't create object (%1 is not available on this terminal)")
                       .arg(QString::fromLatin1(name)),
                   PosError::Device);
}

// Reset throws as well, so a dialog that resets first fails there and not only at Execute. Setting
// and reading properties still works.
class UnavailableKisPosAgent : public KisPosAgent {
public:
    void Reset() override { NoComponent("KisPosAgent"); }
    void Execute() override { NoComponent("KisPosAgent"); }
};

class UnavailableKisSignPad : public KisSignPad {
public:
    void OpenPort(int) override { NoComponent("KisvanMS3"); }
    void SetBaud(int) override { NoComponent("KisvanMS3"); }
    void Start(const QString&, const QString&) override { NoComponent("KisvanMS3"); }
    void SaveImage(const QString&, const QString&, const QString&) override { NoComponent("KisvanMS3"); }
    void StartNumberEntry() override { NoComponent("KisvanMS3"); }
    QString EnteredNumber() override { NoComponent("KisvanMS3"); }
};

class UnavailableSmtVcat : public SmtVcat {
public:
    int16_t Exchange(const QString&, int32_t, int32_t) override { NoComponent("SmtSndRcvVCAT"); }
    void ClearRequest() override { NoComponent("SmtSndRcvVCAT"); }
    void SetField(int16_t, const QString&) override { NoComponent("SmtSndRcvVCAT"); }
    QString ReplyField(int16_t) override { NoComponent("SmtSndRcvVCAT"); }
    void Send(const QString&, int32_t, int32_t) override { NoComponent("SmtSndRcvVCAT"); }
    int32_t EncryptImage(const QString&, const QString&, const QString&, QString&, QString&) override
    {
        NoComponent("SmtSndRcvVCAT");
    }
    int16_t ErrorNumber() override { NoComponent("SmtSndRcvVCAT"); }
};

class UnavailableNiceVcat : public NiceVcat {
public:
    // A missing library has its own error number and text, unlike the controls that go through
    // NoComponent.
    int32_t NICEVCAT(const QByteArray&, Buffer&) override
    {
        throw PosError(kErrNoLibrary, QStringLiteral("File not found: NVCAT.dll (not available on this terminal)"),
                       PosError::Device);
    }
};

} // namespace

QString KisPosAgent::prop(int n) const
{
    // A lookup with find leaves the map unchanged, so reading an unset property adds no empty
    // entry to props().
    const auto it = props_.find(n);
    return it == props_.end() ? QString() : it->second;
}

void RegisterSimulators(const ComponentMakers& makers)
{
    Registered() = makers;
}

bool SimulatorsChosen()
{
    // The agent maker stands for the whole set, which is why every maker must be set: calling an
    // empty one throws std::bad_function_call. An empty or non-numeric setting converts to 0 and
    // means no simulators.
    return Registered().kisAgent && GetSetting(QStringLiteral("giSetVanSim")).trimmed().toInt() != 0;
}

bool SimulatedRoad(int16_t vanKind)
{
    // The network is tested first, so KICC gives false whatever the setting says.
    return (vanKind == kVanKis || vanKind == kVanSmartro || vanKind == kVanNice) && SimulatorsChosen();
}

std::unique_ptr<KisPosAgent> MakeKisPosAgent()
{
    return SimulatorsChosen() ? Registered().kisAgent() : std::make_unique<UnavailableKisPosAgent>();
}

std::unique_ptr<KisSignPad> MakeKisSignPad()
{
    return SimulatorsChosen() ? Registered().kisPad() : std::make_unique<UnavailableKisSignPad>();
}

std::unique_ptr<SmtVcat> MakeSmtVcat()
{
    return SimulatorsChosen() ? Registered().vcat() : std::make_unique<UnavailableSmtVcat>();
}

std::unique_ptr<NiceVcat> MakeNiceVcat()
{
    return SimulatorsChosen() ? Registered().nice() : std::make_unique<UnavailableNiceVcat>();
}

} // namespace van
