// The scale categories of a model and the ranges of its model size.
#ifndef QORMathematics_QORZULScaleCategory_h
#define QORMathematics_QORZULScaleCategory_h

enum QORZULScaleCategory {
  ScaleCategory_NotSet = 0,      // not set, or a scale that is no category
  ScaleCategory_ExtraSmall = 1,  // 1e-4
  ScaleCategory_Small = 2,       // 1e-2
  ScaleCategory_Normal = 3,      // 1
  ScaleCategory_Large = 4,       // 1e2
  ScaleCategory_ExtraLarge = 5,  // 1e4
  ScaleCategory_Nano = 6,        // 1e-6
  ScaleCategory_MaxNumber = 7
};

enum QORZULScaleRange {
  ScaleRange_Other = 0,
  ScaleRange_ModelSize1e5 = 1,  // model size 1e5 times the scale
  ScaleRange_ModelSize1e6 = 2   // model size 1e6 times the scale
};

#endif
