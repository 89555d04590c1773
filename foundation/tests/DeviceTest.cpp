// Devices and their named strategies, the generic factory, the process-wide single
// instances seen from several shared libraries, the selector interface and the observer.
#include "SingletonProbe.h"

#include <foundation/GDevice.h>
#include <foundation/GSubject.h>
#include <foundation/InstanceSelector.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdarg>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
// These come from probe libraries linked to the test program, while probe c further down is loaded
// at run time. C linkage puts no types in the symbol name, so a declaration that disagrees with
// its definition would still link.
void* kx_probe_a_instance();
void* kx_probe_b_instance();
void* kx_probe_a_device_registry();
void* kx_probe_b_device_registry();
bool kx_probe_a_register_device(const char* name);
bool kx_probe_b_register_device(const char* name);
bool kx_probe_a_is_registered(const char* name);
bool kx_probe_b_is_registered(const char* name);
int kx_probe_a_constructions();
}

namespace {

// ---- A device with two strategies that count their lives and record their runs.

int g_liveStrategies = 0;

// Counts living objects in g_liveStrategies, which lets a test see whether strategies are freed
// and freed just once. Each run also records its arguments.
class CountingStrategy : public FWK::GDeviceStrategy {
 public:
  CountingStrategy() { ++g_liveStrategies; }
  ~CountingStrategy() override { --g_liveStrategies; }
  // Reads count values as int, so callers must pass exactly that many arguments of that type.
  // DoWork(1, 3) leaves {3}, and DoWork(0) leaves the list empty because the previous run is
  // cleared first.
  bool DoWork(int count, ...) override {
    va_list args;
    va_start(args, count);
    lastArgs.clear();
    for (int i = 0; i < count; ++i) lastArgs.push_back(va_arg(args, int));
    va_end(args);
    ++runs;
    return true;
  }
  std::vector<int> lastArgs;
  int runs = 0;
};

class BltStrategy : public CountingStrategy {
 public:
  // Plain static function, so that its address can be registered as a creator. The device that
  // asks for the strategy takes over the new object.
  static FWK::GDeviceStrategy* create() { return new BltStrategy(); }
};

class GEStrategy : public CountingStrategy {
 public:
  static FWK::GDeviceStrategy* create() { return new GEStrategy(); }
};

// Registers both strategies under names and counts how often it is asked to do so.
class TestDevice : public FWK::GDevice {
 public:
  int registrations = 0;
  TestDevice() = default;
  // Passes on the base part alone, so registrations starts again at 0 in the copy. The later count
  // of 1 then proves that the copy registered its own strategies.
  TestDevice(const TestDevice& other) : FWK::GDevice(other) {}
  TestDevice& operator=(const TestDevice&) = default;

 protected:
  // Called by the base class on the first strategy lookup, not during construction, where a
  // virtual call would not reach this override.
  void RegisterStrategies() override {
    ++registrations;
    m_strategyFactory->Register("RPL_Blt", &BltStrategy::create);
    m_strategyFactory->Register("RPL_GE", &GEStrategy::create);
  }
};

// The total is the product of the two others: 8 bits times 3 channels gives 24.
TEST(DeviceTest, FreshDeviceReportsEightBitsThreeChannels) {
  const TestDevice device;
  EXPECT_EQ(device.GetColorDepthPerChannel(), 8u);
  EXPECT_EQ(device.GetNbColorChannels(), 3u);
  EXPECT_EQ(device.GetTotalColorDepth(), 24u);
}

// TestDevice does not define its own class name, so it answers as its base. The device's text
// includes the namespace while GObject's does not, and the comparison respects case and rejects an
// empty name.
TEST(DeviceTest, ClassNameCarriesTheNamespace) {
  const TestDevice device;
  EXPECT_STREQ(device.GClassName(), "FWK::GDevice");
  EXPECT_TRUE(device.IsKindOf("FWK::GDevice"));
  EXPECT_TRUE(device.IsKindOf("GObject"));
  EXPECT_FALSE(device.IsKindOf("GDevice"));
  EXPECT_FALSE(device.IsKindOf("fwk::GDevice"));
  EXPECT_FALSE(device.IsKindOf(""));
}

// A strategy is created on the first request for its name and then kept, so a repeated request
// returns the same pointer. Different names get separate objects, and registration happens once
// for the device, not once per name.
TEST(DeviceTest, StrategiesRegisteredOnceAndReusedPerName) {
  TestDevice device;
  EXPECT_EQ(device.registrations, 0);  // registered lazily
  FWK::GDeviceStrategy* blt = device.GetDeviceStrategy("RPL_Blt");
  ASSERT_NE(blt, nullptr);
  EXPECT_NE(dynamic_cast<BltStrategy*>(blt), nullptr);
  EXPECT_EQ(blt->GetDevice(), &device);
  EXPECT_EQ(device.GetDeviceStrategy("RPL_Blt"), blt);
  FWK::GDeviceStrategy* ge = device.GetDeviceStrategy("RPL_GE");
  ASSERT_NE(ge, nullptr);
  EXPECT_NE(ge, blt);
  EXPECT_NE(dynamic_cast<GEStrategy*>(ge), nullptr);
  EXPECT_EQ(device.registrations, 1);
}

// A failed lookup leaves nothing behind that a second one could return, and it does not trigger
// another registration. The three misses here include a known name in the wrong case.
TEST(DeviceTest, UnknownStrategyNameGivesNullEveryTime) {
  TestDevice device;
  EXPECT_EQ(device.GetDeviceStrategy("RPL_Unknown"), nullptr);
  EXPECT_EQ(device.GetDeviceStrategy("RPL_Unknown"), nullptr);
  EXPECT_EQ(device.GetDeviceStrategy("rpl_blt"), nullptr);
  EXPECT_EQ(device.registrations, 1);
}

TEST(DeviceTest, StagesRunTheStrategyWithTheirArguments) {
  TestDevice device;
  int stage = 0;
  FWK::GDeviceStrategy* ge = device.GetDeviceStrategy("RPL_GE");
  ASSERT_NE(ge, nullptr);
  // The stage is handed back as the same pointer, so it has to outlive its use by the strategy.
  ge->SetStage(&stage);
  // The 1 is the number of arguments that follow, and 3 is the argument itself.
  EXPECT_TRUE(ge->DoWork(1, 3));
  auto* counting = static_cast<CountingStrategy*>(ge);
  EXPECT_EQ(counting->lastArgs, std::vector<int>{3});
  EXPECT_EQ(ge->GetStage(), &stage);
  FWK::GDeviceStrategy* blt = device.GetDeviceStrategy("RPL_Blt");
  EXPECT_TRUE(blt->DoWork(0));
  EXPECT_TRUE(static_cast<CountingStrategy*>(blt)->lastArgs.empty());
}

// Follows the number of living strategies: two for device, a third when copy makes its own, a
// fourth for assigned, and none once the block ends.
TEST(DeviceTest, DeviceFreesItsStrategiesAndCopiesRegisterTheirOwn) {
  // The counter is shared by the tests in this program, so the figures below are valid only when
  // earlier devices have freed their strategies.
  ASSERT_EQ(g_liveStrategies, 0);
  {
    TestDevice device;
    FWK::GDeviceStrategy* blt = device.GetDeviceStrategy("RPL_Blt");
    device.GetDeviceStrategy("RPL_GE");
    EXPECT_EQ(g_liveStrategies, 2);

    TestDevice copy(device);
    EXPECT_EQ(copy.GetTotalColorDepth(), 24u);
    FWK::GDeviceStrategy* copyBlt = copy.GetDeviceStrategy("RPL_Blt");
    ASSERT_NE(copyBlt, nullptr);
    // Sharing the pointer would leave two devices deleting one strategy, and its back pointer
    // could name just one of them.
    EXPECT_NE(copyBlt, blt);
    EXPECT_EQ(copyBlt->GetDevice(), &copy);
    EXPECT_EQ(blt->GetDevice(), &device);
    EXPECT_EQ(copy.registrations, 1);
    EXPECT_EQ(g_liveStrategies, 3);

    TestDevice assigned;
    assigned.GetDeviceStrategy("RPL_GE");
    assigned = device;
    // After assignment the strategy must still point to assigned, not to device. The total stays
    // at 4 whether the old strategy was kept or replaced by a new one.
    EXPECT_EQ(assigned.GetDeviceStrategy("RPL_GE")->GetDevice(), &assigned);
    EXPECT_EQ(g_liveStrategies, 4);
  }
  EXPECT_EQ(g_liveStrategies, 0);  // each strategy deleted once, through its base
}

// ---- The generic factory.

struct Product {
  // Virtual, as the deletion count has to be right for derived products too. The count is static
  // and grows across tests, so a test that checks it resets it first.
  virtual ~Product() { ++destroyed; }
  static inline int destroyed = 0;
  int tag = 0;
};

// The tag shows which creator made an object: 1 from here, 2 from MakeTwo.
Product* MakeOne() {
  auto* p = new Product();
  p->tag = 1;
  return p;
}

Product* MakeTwo() {
  auto* p = new Product();
  p->tag = 2;
  return p;
}

// A second registration under the same name is refused, and tag 1 on the created object proves
// that the first creator stayed in place. Names are compared with regard to case.
TEST(GenericFactoryTest, RegisterKeepsTheFirstCreator) {
  FWK::GGenericFactory<Product, std::string> factory;
  EXPECT_FALSE(factory.IsRegistered("MFC_SCREENDEVICE"));
  EXPECT_TRUE(factory.Register("MFC_SCREENDEVICE", &MakeOne));
  EXPECT_FALSE(factory.Register("MFC_SCREENDEVICE", &MakeTwo));
  EXPECT_TRUE(factory.IsRegistered("MFC_SCREENDEVICE"));
  EXPECT_FALSE(factory.IsRegistered("mfc_screendevice"));
  std::unique_ptr<Product> made(factory.Create("MFC_SCREENDEVICE"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->tag, 1);
}

// Create gives a new object that belongs to the caller, hence the unique_ptr. GetInstance gives
// one that stays with the factory, so wrapping it in a unique_ptr would delete it twice.
TEST(GenericFactoryTest, CreateMakesNewObjectsAndGetInstanceKeepsOne) {
  Product::destroyed = 0;
  {
    FWK::GGenericFactory<Product, std::string> factory;
    factory.Register("OGL_SCREENDEVICE", &MakeTwo);
    std::unique_ptr<Product> first(factory.Create("OGL_SCREENDEVICE"));
    std::unique_ptr<Product> second(factory.Create("OGL_SCREENDEVICE"));
    EXPECT_NE(first, second);
    EXPECT_EQ(factory.Create("absent"), nullptr);

    Product* shared = factory.GetInstance("OGL_SCREENDEVICE");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(factory.GetInstance("OGL_SCREENDEVICE"), shared);
    // Asked twice to show that the first miss does not leave an entry that changes the second
    // answer.
    EXPECT_EQ(factory.GetInstance("absent"), nullptr);
    EXPECT_EQ(factory.GetInstance("absent"), nullptr);
    first.reset();
    second.reset();
    // These two are first and second; the shared instance is still alive, and it makes the count 3
    // when the factory goes.
    EXPECT_EQ(Product::destroyed, 2);
  }
  EXPECT_EQ(Product::destroyed, 3);  // the factory deletes its own instance
}

// ---- Single instances across shared libraries.

TEST(SingletonTest, OneInstanceForEveryLibrary) {
  // The program's own call supplies the reference address. A library with its own copy of the
  // static storage would return a different one.
  SingletonProbe& here = FWK::Singleton<SingletonProbe>::instance();
  EXPECT_EQ(kx_probe_a_instance(), &here);
  EXPECT_EQ(kx_probe_b_instance(), &here);
  EXPECT_EQ(SingletonProbe::constructions.load(), 1);
  EXPECT_EQ(kx_probe_a_constructions(), 1);
  // Written here and read back through library b, which shows that both work on the same memory.
  here.value = 42;
  EXPECT_EQ(static_cast<SingletonProbe*>(kx_probe_b_instance())->value, 42);
}

// The facade, the class's own accessor and both libraries must lead to one registry.
TEST(SingletonTest, OneDeviceRegistryForEveryLibrary) {
  FWK::GDeviceFactory& registry = FWK::GDeviceFactoryFacade::GetDeviceFactory();
  EXPECT_EQ(&registry, &FWK::GDeviceFactory::instance());
  EXPECT_EQ(kx_probe_a_device_registry(), &registry);
  EXPECT_EQ(kx_probe_b_device_registry(), &registry);

  // A name registered through library a is visible to b, which is then refused when it registers
  // the same name. The registry lives as long as the process, so other tests need names of their
  // own.
  EXPECT_TRUE(kx_probe_a_register_device("PROBE_DEVICE_A"));
  EXPECT_TRUE(kx_probe_b_is_registered("PROBE_DEVICE_A"));
  EXPECT_FALSE(kx_probe_b_register_device("PROBE_DEVICE_A"));
  EXPECT_TRUE(registry.IsRegistered("PROBE_DEVICE_A"));
  std::unique_ptr<FWK::GDevice> device(registry.Create("PROBE_DEVICE_A"));
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->IsKindOf("FWK::GDevice"));
}

TEST(SingletonTest, LibraryLoadedAtRunTimeSharesTheInstance) {
  // RTLD_LOCAL keeps the module's symbols out of later lookups, so its functions are fetched with
  // dlsym. The shared instance must be found even under this stricter loading.
  void* module = dlopen(KX_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using AddressFn = void* (*)();
  auto instance = reinterpret_cast<AddressFn>(dlsym(module, "kx_probe_c_instance"));
  auto registry = reinterpret_cast<AddressFn>(dlsym(module, "kx_probe_c_device_registry"));
  ASSERT_NE(instance, nullptr);
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(instance(), &FWK::Singleton<SingletonProbe>::instance());
  EXPECT_EQ(registry(), &FWK::GDeviceFactoryFacade::GetDeviceFactory());
  // Still 1, so the module used the existing object and did not construct another.
  EXPECT_EQ(SingletonProbe::constructions.load(), 1);
  // Stays loaded: the instance's deletion at exit may run code of this module.
}

// Used by the next test alone, so that its first instance() call really happens there, while the
// threads compete.
struct RaceProbe {
  RaceProbe() { constructions.fetch_add(1); }
  static inline std::atomic<int> constructions{0};
};

TEST(SingletonTest, ConcurrentFirstCallsMakeOneInstance) {
  std::vector<std::thread> threads;
  // Sized before the threads start: each thread writes its own element and the storage does not
  // move.
  std::vector<RaceProbe*> seen(8, nullptr);
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &FWK::Singleton<RaceProbe>::instance(); });
  }
  // The results may be read only after joining, which makes the threads' writes visible here.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(RaceProbe::constructions.load(), 1);
  for (RaceProbe* p : seen) EXPECT_EQ(p, seen[0]);
}

// A class that only its Singleton may create and delete.
class Guarded {
 public:
  int id = 7;

 private:
  // With constructor and destructor private, this friendship is what lets the singleton create and
  // delete the object.
  friend class FWK::Singleton<Guarded>;
  Guarded() = default;
  ~Guarded() = default;
};

// The id is changed to 8 first, so reading 7 afterwards proves that a new object is in place. It
// is fetched again through instance(), since the reference first belongs to the object before
// init.
TEST(SingletonTest, InitReplacesTheInstance) {
  Guarded& first = FWK::Singleton<Guarded>::instance();
  EXPECT_EQ(first.id, 7);
  first.id = 8;
  FWK::Singleton<Guarded>::init();
  EXPECT_EQ(FWK::Singleton<Guarded>::instance().id, 7);
}

// ---- The selector interface, as the pipeline uses it.

class NamedSelector : public FWK::InstanceSelector<std::string> {
 public:
  // Takes the first extra argument as the context and ignores further ones. With count 0 the list
  // is not read, because fetching an argument that was not passed is undefined.
  void Init(int count, ...) override {
    va_list args;
    va_start(args, count);
    context = count > 0 ? va_arg(args, void*) : nullptr;
    va_end(args);
  }
  std::string Select() override { return context ? "MFC_SCREENDEVICE" : ""; }
  void* context = nullptr;
};

// Works through the base interface, as a caller that knows just the selector type would. Without a
// context the selection is empty; after Init it names an entry.
TEST(InstanceSelectorTest, SelectsTheEntryForTheGivenContext) {
  NamedSelector concrete;
  FWK::InstanceSelector<std::string>& selector = concrete;
  EXPECT_EQ(selector.Select(), "");
  int pipeline = 0;
  selector.Init(1, &pipeline);
  EXPECT_EQ(concrete.context, &pipeline);
  EXPECT_EQ(selector.Select(), "MFC_SCREENDEVICE");
}

// ---- Observer.

class ExportState : public FWK::GSubject {
 public:
  ExportState() = default;
};

// Writes its name to a log shared by several recorders, which makes the order of the calls
// visible.
class Recorder : public FWK::GObserver {
 public:
  explicit Recorder(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void Update(FWK::GSubject* subject) override {
    m_log->push_back(m_name);
    last = subject;
    // Runs last, so the log entry exists before the callback changes the subject's list. The test
    // is needed because calling an empty std::function throws.
    if (onUpdate) onUpdate();
  }
  FWK::GSubject* last = nullptr;
  std::function<void()> onUpdate;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

// An observer attached twice is called twice, in its two places in the list, and the null entry is
// skipped: a, b, a. A subject without observers does nothing.
TEST(ObserverTest, NotifyInAttachmentOrderOncePerOccurrence) {
  std::vector<std::string> log;
  Recorder a(&log, "a"), b(&log, "b");
  ExportState subject;
  subject.Notify();
  EXPECT_TRUE(log.empty());
  subject.Attach(&a);
  subject.Attach(&b);
  subject.Attach(&a);
  subject.Attach(nullptr);
  subject.Notify();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(a.last, &subject);

  log.clear();
  subject.Detach(&a);  // removes both occurrences
  subject.Notify();
  EXPECT_EQ(log, std::vector<std::string>{"b"});
}

// A copied subject has its own list pointing to the same observers, so attaching b to the copy
// does not affect the original. Assignment replaces the target's list: b, attached before, is no
// longer called.
TEST(ObserverTest, CopiesCopyTheList) {
  std::vector<std::string> log;
  Recorder a(&log, "a"), b(&log, "b");
  ExportState subject;
  subject.Attach(&a);
  ExportState copy(subject);
  copy.Attach(&b);
  subject.Notify();
  EXPECT_EQ(log, std::vector<std::string>{"a"});

  log.clear();
  ExportState assigned;
  assigned.Attach(&b);
  assigned = subject;
  assigned.Notify();
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  // Assigning a subject to itself must keep its list.
  assigned = assigned;
  log.clear();
  assigned.Notify();
  EXPECT_EQ(log, std::vector<std::string>{"a"});
}

TEST(ObserverTest, ChangesDuringNotification) {
  std::vector<std::string> log;
  Recorder a(&log, "a"), b(&log, "b"), c(&log, "c");
  ExportState subject;
  subject.Attach(&a);
  subject.Attach(&b);
  // a detaches b and attaches c while being notified: b is skipped, c waits for the next.
  a.onUpdate = [&] {
    subject.Detach(&b);
    subject.Attach(&c);
  };
  // The walk uses the list as it was, {a, b}, while the callback turns the live list into {a, c}.
  // That is why this pass logs a alone.
  subject.Notify();
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  // Left in place, the callback would attach c once more during the second pass.
  a.onUpdate = nullptr;
  log.clear();
  subject.Notify();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

}  // namespace
