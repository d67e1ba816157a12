// Abend information of the modeller: process-wide counters of memory
// failures and errors, attribute stream failures and software levels,
// written into the system's abend report and the measurement report.
#ifndef QORMathematics_QORGeoAbendInfo_h
#define QORMathematics_QORGeoAbendInfo_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORAbendInfo.h"
#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORUnicodeString.h"

class QORHashDico;
class QORechSetOfChar;

// Filled by other libraries.
struct QOR_API QORGeoAbend_ZULAttribute {
  int32_t _Coredump = 0;           // set when a stream reading crashed
  QORUnicodeString _AttributeName;  // the attribute being read then
  QORHashDico* _ThrownNames = nullptr;  // attributes whose reading threw
};

class QOR_API QORGeoAbendInfo : public QORAbendInfo {
 public:
  struct NoMoreMemory {
    int16_t detected;
    int16_t released;
    uint64_t smallest;  // smallest failed allocation, 0 while none
  };
  struct ZULError {
    std::atomic<int32_t> thrown;    // errors thrown or rethrown
    std::atomic<int32_t> created;   // kernel errors created
    std::atomic<int32_t> released;  // kernel errors destroyed
  };
  struct ZULInterrupt {
    std::atomic<int32_t> reserved;
    std::atomic<int32_t> created;  // interruption errors created
  };
  struct GeoFactory {
    int32_t counters[8];  // kept for other libraries
  };
  struct SoftLevel {
    int16_t buildLevel;
    uint8_t forcedUpgrade;
    uint64_t geoOperatorsRun;
    uint64_t topOperatorsCreated;
  };

  static NoMoreMemory _NoMoreMemory;
  static ZULError _ZULError;
  static ZULInterrupt _ZULInterrupt;
  static GeoFactory _QORGeoFactory;
  static SoftLevel _SoftLevel;
  static char _BufferDump[16384];
  static char _LineBufferDump[512];

  // The singleton, made once (section 130, "GEOMETRICAL MODELER").
  static QORGeoAbendInfo* GenerateTheOnlyOneIfNecessary();
  // The singleton when something would be written, else null.
  static QORGeoAbendInfo* HasSomethingToDump();
  const char* Dump() override;
  // The "@QORGeoAbendInfo" section of the measurement report.
  void DumpForQORPEVMeasure(QORechSetOfChar& buffer);
  static QORGeoAbend_ZULAttribute& ZULAttribute();

  static int16_t Get_ZULGVQ() { return _SoftLevel.buildLevel; }
  static uint8_t Get_ZULForcedUpgrade() { return _SoftLevel.forcedUpgrade; }
  static uint64_t Get_NbGeoOperators_Run() { return _SoftLevel.geoOperatorsRun; }
  static uint64_t Get_NbTopOperators_Create() { return _SoftLevel.topOperatorsCreated; }

  QORGeoAbendInfo(const QORGeoAbendInfo& o) = default;
  QORGeoAbendInfo& operator=(const QORGeoAbendInfo& o) = default;

 private:
  QORGeoAbendInfo();
  ~QORGeoAbendInfo() override;
  friend struct QORGeoAbendInfoHolder;
};

#endif
