// Name records of the modelling objects the measurement handles: what
// happened to each object (updates, results, objects made and deleted), kept
// in hash tables keyed by tag, by type text or by specification number, and
// printed as a table line or a csv row.
#ifndef QORMathematics_QORZULItfName_h
#define QORMathematics_QORZULItfName_h

#include <cstdint>
#include <ostream>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORPEVMeasureGMData.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULHashTable.h"
#include "QORMathematics/QORZULPooledNew.h"

class QORBaseUnknown;
class QORechSetOfChar;

struct QOR_API _QORZULItfIdentifier {
  uint32_t tag = 0;
  uint32_t tag2 = 0;
  int32_t identity = 0;  // positive: the object is loaded
  QORUnicodeString geometryName;
};

struct QOR_API _QORZULItfInputData {
  uint32_t value = 0;
  QORUnicodeString text;
};

class QOR_API QORZULItfName {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  enum Flag : uint32_t {
    NoFeature = 0x1,
    Aggregated = 0x2,
    Updated = 0x4,
    Active = 0x8,
    FeatureStatusKnown = 0x80,
    Loaded = 0x800,
    AliveMarker = 0xF000,
    TypeRecord = 0x10000,
  };

  QORZULItfName(const _QORZULItfIdentifier& id, const char* featureName);
  QORZULItfName(const QORZULItfName&) = delete;
  QORZULItfName& operator=(const QORZULItfName&) = delete;
  // A record destroyed twice (its alive marker gone) stops the process.
  ~QORZULItfName();

  void SetObject(const _QORZULItfIdentifier& id);
  // Holds one reference on the transient interface.
  void SetTransient(QORBaseUnknown* transient);
  // Once a dimension of 0 or less was added the cumulated dimension is -1.
  void AddCumulatedDimOfWorkingResult(int dim);

  // The table line (mode bits: 1 feature columns, 2 no end of line, 4
  // levels, 16 narrow specification column).
  void Dump(std::ostream& os, unsigned int mode) const;
  // kind 0 a separator, 1 the header, else an empty row.
  static void DumpBetween(std::ostream& os, unsigned int mode, short kind);
  // A csv row ending with the section tag (-1 summary, 0 instances, else
  // closing); mode bits: 1 feature, 4 levels, 8 leading comma, 32 results,
  // 64 type row.
  void DumpSetOfChar(QORechSetOfChar& out, unsigned int mode, int section) const;

  QORUnicodeString _Type;
  QORUnicodeString _GeometryName;
  uint32_t _Tag;
  uint32_t _Tag2;
  QORUnicodeString _FeatureName;
  QORUnicodeString _Text1;
  QORUnicodeString _Text2;
  QORBaseUnknown* _Transient = nullptr;
  uint32_t _SpecNumber = 0;  // "Diezele"
  int32_t _SpecKey2 = 0;
  uint32_t _ParentElement = 0;
  uint32_t _ScopeElement = 0;
  uint32_t _WorkingTag = 0;
  int16_t _CfgLevel = 0;
  int16_t _ResultLevel = -1;
  uint32_t _Flags;
  uint32_t _UpdateCount = 0;
  uint32_t _UpToDateCount = 0;
  uint32_t _WorkingResultCount = 0;
  int32_t _CumulatedDim = 0;
  QORPEVMeasureGMData _GMData;
  uint32_t _Serial;

  static uint32_t _HistoryCounter;
};

// A table of name records; it deletes the records it holds.
class QOR_API QORZULItfNames : public QORZULHashTable {
 public:
  ~QORZULItfNames() override;

  // 1 when added, 0 when an equal record is present; a null record (or one
  // without the table's key) raises the null-pointer error.
  int Insert(QORZULItfName* record);
  QORZULItfName* Locate(QORZULItfName* record) const;
  int Remove(QORZULItfName* record);
  // In insertion order from 0; null outside.
  QORZULItfName* Get(int i) const { return static_cast<QORZULItfName*>(QORZULHashTable::Get(i)); }
  QORZULItfName* Next(int& bucket, int& position) const {
    return static_cast<QORZULItfName*>(QORZULHashTable::Next(bucket, position));
  }
  int Size() const { return QORZULHashTable::Size(); }

  uint32_t _InputValue;
  QORUnicodeString _InputText;
  uint32_t _Serial;
  static uint32_t _HistoryCounter;

 protected:
  QORZULItfNames(const _QORZULItfInputData& input, QORZULHashKeyFunction hash, QORZULHashCompareFunction compare,
                 int size);
};

class QOR_API QORZULItfNameByTag : public QORZULItfNames {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORZULItfNameByTag(const _QORZULItfInputData& input, int size);
  static unsigned int Hash(void* record);
  static int Compare(void* a, void* b);
};

class QOR_API QORZULItfNameByDiezele : public QORZULItfNames {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORZULItfNameByDiezele(const _QORZULItfInputData& input, int size);
  static unsigned int Hash(void* record);
  static int Compare(void* a, void* b);
};

class QOR_API QORZULItfNameByType : public QORZULItfNames {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORZULItfNameByType(const _QORZULItfInputData& input, int size);
  static unsigned int Hash(void* record);
  static int Compare(void* a, void* b);
};

#endif
