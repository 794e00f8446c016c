// TEvList: one loaded forecast model — its title, source file, options and the ordered list of
// model objects — with the loader of model files and the evaluation of the model at one moment.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_call.h"
#include "model/model_object.h"

namespace zora {

// One stored model object.
struct TModelObject {
  TModelObjectDef Def;                 // the definition as read, Active set to 1
  std::optional<std::string> Caption;  // "_H"; absent when empty
  double Weight = 1.0;                 // "WEIGHT" (1.0 when absent)
  double Unused1 = 0;
  double OrbFactor = 1e10;  // "Orb_Prop"
  double OrbShift = 1e10;   // "Orb_Shift"
  double ExtraFactor = 0;   // last argument of AddObject (the loader passes 2.7)
  std::int32_t ExtraLevel = 100;
  std::uint8_t Unused2[24] = {};
  std::int32_t ExtraTag = 0;
};

// The optional per-object summary of an evaluation.
struct TEvInfoElementAbout {
  std::int32_t Index = 0;  // position in Objects
  double Value = 0;        // object value (value mode) or hit count (count mode)
  double Measure = 1e10;   // sum of the measures of the state hits; 1e10 when not meaningful
  float Single1 = 0, Single2 = 0;
  std::int32_t Tag = 0;
  TEvInfoElementAbout() = default;
  TEvInfoElementAbout(std::int32_t index, std::int32_t tag, double value, double measure, float single1,
                      float single2)
      : Index(index), Value(value), Measure(measure), Single1(single1), Single2(single2), Tag(tag) {}
};

class TEvList {
 public:
  bool ProtectedModel = false;
  std::string Header;
  std::string FileName;
  std::int32_t Style = 0;
  std::int32_t CycType = 1;
  double MinRange = 0.0;
  double MaxRange = 0.0;
  std::int32_t UserI1 = 0;
  std::int32_t UserI2 = 0;
  std::int32_t BradCountGroups = 1;
  std::string BradHeaders;
  std::string BradWeights;
  std::string BradUseWeights;
  std::string BradWeightsMin;
  std::string BradWeightsMax;
  std::vector<std::unique_ptr<TModelObject>> Objects;

  // Create: the fields above, then ResetGroups.
  TEvList();
  TEvList(const TEvList&) = delete;
  TEvList& operator=(const TEvList&) = delete;
  ~TEvList();

  // One group: BradCountGroups 1 and the group texts "All Events", "1;", "1;", "-10;", "10;";
  // every stored object's GroupIndex becomes 0.
  void ResetGroups();
  // Frees every object; Header and the group texts become empty, ProtectedModel false. FileName
  // and the numeric options stay.
  void Clear();

  std::int32_t Count() const { return static_cast<std::int32_t>(Objects.size()); }
  // The stored record (no copy). std::out_of_range for an index outside 0..Count()-1.
  TModelObject& Items(std::int32_t index);
  const TModelObject& Items(std::int32_t index) const;
  // A copy of the whole record. std::out_of_range for an index outside 0..Count()-1.
  TModelObject CopyItem(std::int32_t index) const;

  // Appends a new record: the definition copied whole with Active set to 1, the caption (absent
  // when empty, cut to 255 characters), the weight, orb factor, orb shift and extra factor;
  // ExtraLevel 100, ExtraTag 0.
  void AddObject(const TModelObjectDef& def, std::string_view caption, double weight, double orb_factor,
                 double orb_shift, double extra_factor);

  // Loads a model file (full path). `prefix` selects the options section (prefix + "OPTIONS")
  // and, when not empty, the object sections whose names begin with it (case-sensitive).
  // `limit` (when not 0) caps the sections examined to the first `limit` of the file. Returns the
  // number of sections in the file minus one, or 0 when the file does not exist (nothing
  // changes then). Protected files are unscrambled in memory. Throws std::runtime_error when an
  // existing file cannot be read.
  int LoadModel(const std::string& file_name, std::string_view prefix = {}, std::uint8_t limit = 0);

  // LoadModel on text already in memory (`file_name` stands for the file it came from); the
  // text is read as it stands, scrambled or not.
  int LoadModelText(std::string_view text, const std::string& file_name, std::string_view prefix = {},
                    std::uint8_t limit = 0, bool unscrambled = false);

  // The model value at the moment Call stands for (model_call.h: its four snapshots, chart and
  // chart one step on, and options): the weighted sum over the objects of weight x object value
  // (ValueMode 1) or weight x hit count (ValueMode 0). Objects of weight 0 are skipped unless
  // InfoList is given; InfoList (emptied first when ClearInfo) receives one summary per object
  // with at least one hit. Call.contributions, when given, receives each object's share with its
  // hits (model_call.h), from this same evaluation.
  double Evaluate(const ModelCall& Call, std::uint8_t ValueMode,
                  std::vector<TEvInfoElementAbout>* InfoList = nullptr, bool ClearInfo = true) const;

  // True when the second "."-separated word of the file name (folder removed) is "HPP" in any case.
  static bool IsProtectedFile(std::string_view file_name);
};

// The text of a model file as the loader reads it (a protected file unscrambled); nullopt when
// the name is not a regular file. Throws std::runtime_error when an existing file cannot be read.
std::optional<std::string> ReadModelFileText(const std::string& file_name);

// Protected model files: byte number i (counted from 1) of the file is combined by exclusive-or
// with ProtectMask(i mod 256). Applying it twice gives the original text back.
std::uint8_t ProtectMask(std::uint8_t k);
std::string ScrambleModelText(std::string_view text);

}  // namespace zora
