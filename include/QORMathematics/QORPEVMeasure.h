// The self-measurement of the library: one object per process, made on first
// use only when measurement is on. With measurement off every entry point
// returns at once.
#ifndef QORMathematics_QORPEVMeasure_h
#define QORMathematics_QORPEVMeasure_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORPEVMeasureGlobal.h"
#include "QORMathematics/QORPEVMeasureNode.h"
#include "QORMathematics/QORPEVMeasureValue.h"

class QORError;
class QORZULCockpitTable;
class QORZULItfNameByType;
struct sQORIfWePurgeNonPersistent;

typedef void (*QORPEVMeasureUserExitFunction)(int kind, const char* operation, const char* domain,
                                              void* user);

class QOR_API QORPEVMeasure : public QORPEVMeasureGlobal {
 public:
  static constexpr int MaxLevels = 512;

  QORPEVMeasure();
  ~QORPEVMeasure() override;

  // The measurement object, or null when measurement is off. The first call
  // decides on or off for the whole process; with forceInit an existing
  // object is initialised again.
  static QORPEVMeasure* GetSingleton(bool forceInit);
  static QORPEVMeasure* GetSingleton() { return GetSingleton(false); }
  static QORPEVMeasure* GetGlobalSession() { return GetSingleton(false); }
  static void Reset_QORPEVMeasure_Computed();
  // The harness options line, or null.
  static const char* QORPEVMeasure_JQT();

  static bool IsActive();
  bool IsInactive() const { return (_W0 & QORPEVOption::W0_Inactive) != 0; }
  static void Activate(double threshold, QORZULCockpitTable* table);
  static void TemporaryManagement(bool on);
  static void Inactivate();
  static bool NoGathering();
  static bool WithBestSoFarSnapShotOfResults();
  static bool AskIfOption(const QORUnicodeString& word);
  static bool WithExtract(QORUnicodeString& filter, int& matches);
  static QORZULCockpitTable* GetCurrentCockpit();

  // The cockpit operation report of a table: "@Operations" and
  // "@OpRelations"; nothing for a null or empty table.
  static void SetReporting(QORZULCockpitTable* table, QORechSetOfChar& buffer);
  // Reads those two sections of a report file back into a table: the number
  // of rows taken, -1 (the table unchanged) when the file cannot be opened,
  // is not a regular file or holds more than 64 MiB. Damaged rows are
  // skipped.
  static int GetReporting(QORZULCockpitTable* table, const QORUnicodeString& fileName);
  // Rows of one such section: the number taken (0 for a null table).
  static int GetCockpitReporting(QORZULCockpitTable* table, const QORListValQORUnicodeString& lines);

  static bool StartPush(QORPEVMeasureNode& node);
  static bool EndPop(QORPEVMeasureNode& node);
  static bool Direct(QORPEVMeasureNode& node);
  static bool EndMeasures(QORPEVMeasureNode& node);
  static bool PrefetchCSI(QORPEVMeasureNode& node);

  static void GMObjectCreations(const char* type);
  static void GMObjectDeletions(const char* type);
  static void GMObjectLeanPurge(const sQORIfWePurgeNonPersistent& purge);

  // Called for every thrown error by the throw path.
  static void LogQORZULError(QORError* error);
  static void AddDataURL(const QORUnicodeString& url, uint64_t size);
  static int GetDataURL(QORUnicodeString& name);

  static QORPEVMeasureUserExitFunction _UserExit();
  static void UserExits(QORPEVMeasureUserExitFunction function, int kind, const char* operation,
                        const char* domain, void* user);

  // The library's end-of-process sequence, run once at unload; may end the
  // process with the exit code it chooses.
  static void EndOfProcess();
  // Writes the reports of the object now, keeping it; false without an
  // active object.
  static unsigned char FlushCurrentReporting();
  void _FlushReporting();

  // The home directory of the reports (ends with a separator).
  static unsigned char HasHomeDirectory(QORUnicodeString& directory);
  // The history file's name.
  static unsigned char HasStatFile(QORUnicodeString& name);

  // The third option word (0x100: a user exit is installed).
  uint32_t GetW2() const { return _W2; }
  // The records of the feature types measured, or null.
  QORZULItfNameByType* GetTypeTable() const { return _TypeTable; }
  // The feature-type aggregate of the reports (made by the flush).
  QORZULItfNameByType* _TypeTable = nullptr;

  // Level arrays.
  QORPEVMeasureNode _Levels[MaxLevels];
  QORPEVMeasureContext _Contexts[MaxLevels];
  QORPEVMeasureTimer _Timers[MaxLevels];
  QORPEVMeasureValue _Accumulators[MaxLevels];
  QORPEVMeasureGMData _GMData[MaxLevels];
  // Which accumulators belong to a level started by the indicator step (kept
  // apart from the disk sum of field 8).
  unsigned char _Measured[MaxLevels] = {};

 protected:
  static void ActivatePriv(double threshold, QORZULCockpitTable* table);
  static unsigned char GetFlushFileName(QORUnicodeString& directory);
  // Created when missing.
  static unsigned char GetFeatypeDirectory(QORUnicodeString& directory);
  void Init(uint64_t threshold, bool cockpit);
  static void ResetMonitored();
  void Capture(QORZULItfName* name);
  void MakeSureInitDone();
  void InitByDecodeOptions(const char* text);
  void EndOfInit();

 private:
  friend class QORMathJQT;
  friend class QORPEVMeasureGlobal;
  friend struct QORPEVMeasureAccess;
  bool Gathering(QORPEVMeasureNode& node);
  bool SelectedForIndicators(unsigned int& cls, const QORPEVMeasureNode& node, bool outermostParentOnly) const;
  void AddInPlayBack(bool matched, int kind, QORPEVMeasureNode& node);
  void ComputerScienceIndicators(unsigned int cls, QORPEVMeasureNode& node, bool& result, int kind,
                                 const char* operation, const char* domain, void* user,
                                 QORZULItfName* name);
  static void NameAutoCompletion(QORZULItfName* name);
  void Performance(QORPEVMeasureNode& node, bool& result, int kind, const char* operation,
                   const char* domain, void* user);
  void _GMObjectCreations(const char* type);
  void _GMObjectDeletions(const char* type);
  void _GMObjectLeanPurge(const sQORIfWePurgeNonPersistent& purge);
  void DecodeItem(const char* keyword, const char* value);
  static void FlushReporting();
  static void UnsafeExit();
  // Opens the main report; true with fileNumber 0 when it is not written.
  static unsigned char OpenMainCSV(unsigned char& isNew, int& fileNumber);
  // Opens the line report on the first call with the option "Line".
  static void OpenCSV(unsigned char& firstLine, unsigned char& isOpen, int& fileNumber);
  static void FlushGMLeaks(QORechSetOfChar& buffer);
};

// Orders of name records for the working-feature sections: -1, 0 or 1; a
// null record raises the null-pointer error. By instance: second
// specification key, specification number, second tag, parent, scope, tag.
// By type: type text, then more updates first, then more lean objects first.
QOR_API int QORPEVCompareNamesByInstance(const QORZULItfName* a, const QORZULItfName* b);
QOR_API int QORPEVCompareNamesByType(const QORZULItfName* a, const QORZULItfName* b);

// What the performance step hands to the stream service (its third
// operation) when the working set jumps inside a watched outermost level.
struct QORPEVPerformanceEvent {
  int kind;
  const char* operation;
  const char* domain;
  void* user;  // the saved user pointer on the second hit, else null
  QORPEVMeasureNode* node;
};

// The purge record handed to the lean-purge count: lean objects first, the
// working-set delta third.
struct sQORIfWePurgeNonPersistent {
  int64_t _NbLean = 0;
  int64_t _Reserved = 0;
  int64_t _WorkingSetDelta = 0;
};

#endif
