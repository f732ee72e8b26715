#include "core/model/unit.h"

#include <utility>

namespace kesta {
namespace {

constexpr std::pair<UnitKind, std::string_view> Keywords[] = {
    {UnitKind::Drift, "DRIFT"},       {UnitKind::SectorBend, "SBEND"},     {UnitKind::RectangularBend, "RBEND"},
    {UnitKind::Quadrupole, "QUADR"},  {UnitKind::Sextupole, "SEXTU"},      {UnitKind::SkewQuadrupole, "SKEWQ"},
    {UnitKind::Solenoid, "SOLEN"},    {UnitKind::ThinQuadrupole, "THINQ"}, {UnitKind::Multipole, "MPOLE"},
    {UnitKind::Marker, "MARK"},       {UnitKind::HPickup, "HPU"},          {UnitKind::VPickup, "VPU"},
    {UnitKind::HVPickup, "HVPU"},     {UnitKind::HCorrector, "HCORR"},     {UnitKind::VCorrector, "VCORR"},
    {UnitKind::HVCorrector, "HVCOR"}, {UnitKind::Scatterer, "SCATR"},      {UnitKind::Condensed, "MATRX"},
};

}  // namespace

TypeKeyword::TypeKeyword(UnitKind kind)
{
    for (const auto& [known, keyword] : Keywords) {
        if (known != kind) continue;
        keyword_ = keyword;
        kind_ = kind;
    }
}

TypeKeyword::TypeKeyword(std::string_view keyword)
{
    const BoundedText<5> cut = keyword;
    if (cut.IsBlank()) return;
    keyword_ = cut;
    kind_ = UnitKind::Unknown;
    const std::string_view word = cut.View().substr(0, cut.View().find_last_not_of(' ') + 1);
    for (const auto& [kind, known] : Keywords) {
        if (known == word) kind_ = kind;
    }
}

}  // namespace kesta
