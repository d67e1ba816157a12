// Process-wide data of the measurement, and the part of the measurement object
// that is not the level arrays.
#ifndef QORMathematics_QORPEVMeasureGlobal_h
#define QORMathematics_QORPEVMeasureGlobal_h

#include <atomic>
#include <cstdint>
#include <vector>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORListValQORUnicodeString.h"
#include "QORMathematics/QORPEVMeasureValue.h"
#include "QORMathematics/QORUnicodeString.h"

class QORBaseUnknown;
class QORZULHashNames;
class QORZULCockpit;
class QORZULCockpitTable;
class QORZULCockOperationTable;
class QORZULItfNames;
class QORError;
class QORechSetOfChar;

// Option words. W0: first word, W1: second, W2: third.
namespace QORPEVOption {
enum : uint32_t {
  W0_Home = 0x1, W0_Log = 0x2, W0_ObjectStats = 0x4, W0_Indicators = 0x8, W0_Trace = 0x10,
  W0_Inactive = 0x20, W0_HomeReports = 0x40,
  W0_Command = 0x80, W0_Feat = 0x100, W0_GM = 0x200, W0_Part = 0x400, W0_DataIO = 0x800,
  W0_Afr = 0x1000, W0_Other = 0x4000,
  W0_DepthRoot = 0x8000, W0_DepthType = 0x10000, W0_DepthName = 0x20000, W0_DepthMask = 0x7f8000,
  W0_CPU = 0x800000, W0_ELS = 0x1000000, W0_Ticks = 0x2000000, W0_MEM = 0x4000000,
  W0_DLL = 0x8000000, W0_DISK = 0x10000000, W0_HEAP = 0x20000000,
  W1_FeatPurge = 0x100, W1_PartialLoad = 0x200, W1_CleanLoad = 0x400, W1_History = 0x10000,
  W1_HistoryFollow = 0x20000, W1_Dll = 0x200000, W1_FeatPurgeReport = 0x400000,
  W1_Featype = 0x800000, W1_OperationCounting = 0x1000000, W1_FeatLevel = 0x2000000,
  W1_Cockpit = 0x4000000, W1_FeatAtClose = 0x8000000, W1_LowLevel = 0x10000000,
  W1_HistoryDecided = 0x40000, W1_NoHistoryFile = 0x80000, W1_FlushDirectory = 0x100000,
  W1_Cache = 0x20000000, W1_CacheBrep = 0x40000000, W1_CacheLoadBrep = 0x80000000,
  W2_TypeFilter = 0x1, W2_NameFilter = 0x2, W2_PlayBack = 0x4, W2_Pcs = 0x8, W2_PcsCache = 0x10,
  W2_NoBox = 0x20, W2_Hook = 0x40, W2_Option = 0x80, W2_UserExit = 0x100, W2_BestSoFar = 0x200,
  W2_GMErrors = 0x400, W2_NoGatheringRead = 0x800, W2_NoGathering = 0x1000, W2_GMDomain = 0x2000,
  W2_FlushOnLastGeoFactory = 0x8000, W2_GMPoolReport = 0x10000, W2_FeatypeDirectory = 0x20000,
  W2_NodeFilter = 0x40000, W2_MainReportOpened = 0x80000, W2_Id = 0x100000,
};
}  // namespace QORPEVOption

class QOR_API QORPEVMeasureGlobal {
 public:
  QORPEVMeasureGlobal();
  virtual ~QORPEVMeasureGlobal();
  QORPEVMeasureGlobal(const QORPEVMeasureGlobal&) = delete;
  QORPEVMeasureGlobal& operator=(const QORPEVMeasureGlobal&) = delete;

  void SetCurrentAttribute(QORBaseUnknown* attribute);
  // kind 0, 1 and 3 to their slots, any other kind to slot 2.
  void AddGMCloseStatistics(int kind, unsigned int bytes);
  // The whole report flush (the main report's writer).
  void FlushReporting();
  // The run's identity and totals.
  void GetClearance(QORPEVMeasureClearance& record);

  // Process-wide statics.
  static QORUnicodeString& _QORPEVMeasureOptions();
  static QORUnicodeString& _QORPEVMeasureVariable();
  static int16_t _WithQORPEVMeasureVariable;
  static unsigned char _WithQORPEVMeasureOptions;
  static QORHashDico* _IncludeNodes;
  static QORHashDico* _ExcludeNodes;
  static QORZULHashNames* _VariableNodes;
  static QORUnicodeString& _ExcludeOs();
  static unsigned char _WithExcludeOs;
  static unsigned char _WithLeaks;
  static QORUnicodeString& _MipMips();
  static unsigned char _WithMipMips;
  static int64_t _QORIZULObjectTag;
  static int64_t _QORGeoFactoryId;
  static QORError* _CurrentError;
  static uint32_t _CurrentErrorId;
  // Breakpoints reached: raised by almost every debug hook.
  static std::atomic<int64_t> _qorcxbreakpoints_called;

  // Live geometric factories: their count and a mask of ids 1 to 63.
  static int64_t _NbGeoFactoryLeak;
  static uint64_t _GeoFactoryMask;
  // Names of purged objects that other libraries report ("@FilteredLeanRoots").
  static QORListValQORUnicodeString& _IFWePurgeHelpers();
  // Collectors of "@StackTraces": event 1 a creation, -1 a deletion; the
  // factory count and mask follow every factory event.
  void FactoryForStackTraces(int factoryId, int event);
  void IObjectForStackTraces(const QORUnicodeString& name, int event);
  void IBRepObjectForStackTraces(const QORUnicodeString& text);
  // Leak lines of the watchdog, written as "@GMLeaks".
  static QORListValQORUnicodeString& _QORZULLeaks();

  uint32_t _W0 = 0x20;
  uint32_t _W1 = 0;
  uint32_t _W2 = 0x200;
  int64_t _Depth = 0;
  QORUnicodeString _Home;
  QORUnicodeString _ReportStrings[3];
  QORUnicodeString _LargestDataFile;
  uint64_t _LargestDataSize = 0;
  uint64_t _TotalDataSize = 0;
  int32_t _NbDataFiles = 0;
  QORUnicodeString _TypeFilter;
  QORUnicodeString _NameFilter;
  int32_t _NbMatches = 0;
  QORHashDico* _Options = nullptr;
  QORUnicodeString _ReportString;
  QORUnicodeString _UserExitName;
  uint64_t _NbEvents = 0;
  int32_t _NbWatchedLevels = 0;
  uint64_t _NbThresholdHits = 0;
  uint64_t _WorkingSetCap = 0;
  QORUnicodeString _HistoryString;
  int32_t _HistoryValue = 0;
  QORPEVreport_PCS _Summary;
  QORPEVMeasureGMData _GMTotals[2];
  double _Threshold = 0.0;
  QORZULCockpitTable* _CurrentCockpit = nullptr;
  QORHashDico* _ObjectTypes = nullptr;
  QORZULCockOperationTable* _Operations = nullptr;
  std::vector<QORPEVreport_Measures*> _Pending;
  QORZULCockpitTable* _SessionCockpit = nullptr;
  // Per-operation sets of handled objects (owned), written and destroyed by
  // the working-feature sections.
  std::vector<QORZULItfNames*> _FeatureSets;
  void* _NameTables[2] = {};
  QORBaseUnknown* _CurrentAttribute = nullptr;
  QORListValQORUnicodeString _ErrorLines;
  QORListValQORUnicodeString _ReportLines;
  uint64_t _CloseCounts[4] = {};
  uint64_t _CloseBytes[4] = {};
  // Creations and deletions outside any level, and lean objects (totals).
  uint64_t _NbCreated = 0;
  uint64_t _NbDeleted = 0;
  uint64_t _NbCreatedOutside = 0;
  uint64_t _NbDeletedOutside = 0;
  uint64_t _NbLean = 0;
  // The stream hook's lookup (its first word is the entry point).
  void* _StreamHook[2] = {};

 private:
  void FlushClearance(QORechSetOfChar& buffer);
  void FlushCSI(const std::vector<QORZULCockpit*>& list, const QORPEVreport_PCS& whole,
                QORechSetOfChar& buffer);
  void FlushDLL(QORechSetOfChar& buffer);
  // Sections of the diagnostic lists, the cockpit and the per-type files.
  void FlushVariableNodes(QORechSetOfChar& buffer);
  void SetUpdatedStatusReporting(QORechSetOfChar& buffer);
  void SetAsynchronousLOG(QORechSetOfChar& buffer);
  void FlushLeanRoots(QORechSetOfChar& buffer);
  void FlushStackTraces(QORechSetOfChar& buffer);
  void FlushGMErrors(QORechSetOfChar& buffer);
  void FlushCockpitGraph(QORechSetOfChar& buffer);
  void FlushGMTypes(QORechSetOfChar& buffer);
  void FlushFeatype();
  void ReportGMLowLevelIndicators(QORechSetOfChar& buffer);
  bool HasStackTraces() const;
  static QORListValQORUnicodeString& _StackTraces();
  bool HasLeanRoots() const;
};

#endif
