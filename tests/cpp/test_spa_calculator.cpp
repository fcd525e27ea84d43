/*
 * Drives qorv::SPACalculator through its public calls and checks the spa_data record it fills. A
 * derived class exposes that record read-only. After the first test, which inspects a freshly
 * built object, the tests set an observatory map and a local date-time, run calc_sun_position, and
 * then look at the record, the stored map, the returned vector or the allocation count. The
 * observatory and date-time come from one worked example where a test needs realistic inputs.
 */
#include "counting_allocator.h"

#include "spa_calculator.h"
#include "spa_worked_example_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

struct InspectedCalculator : qorv::SPACalculator {
    const spa_data &record() const { return spa_; }
};

// The worked example's record as the calculator's observatory and local date-time.
const spa_data golden = worked_example_input(SPA_ZA);
const qorv::ObservatoryMap worked_example{
    {"longitude", golden.longitude},        {"latitude", golden.latitude},
    {"elevation", golden.elevation},        {"timezone", golden.timezone},
    {"delta_ut1", golden.delta_ut1},        {"delta_t", golden.delta_t},
    {"pressure", golden.pressure},          {"temperature", golden.temperature},
    {"atmos_refract", golden.atmos_refract}};
// Braces reject narrowing from a signed or floating value, hence the casts. The one on second
// drops any fraction, so the later check against golden.second needs a whole number.
const qorv::LocalDateTime worked_when{std::uint32_t(golden.year),   std::uint32_t(golden.month),
                                      std::uint32_t(golden.day),    std::uint32_t(golden.hour),
                                      std::uint32_t(golden.minute), std::uint32_t(golden.second)};

// Over storage filled with garbage, a calculator starts with a zero record and nothing set,
// whether value-initialised (`T()`) or default-initialised (`T`).
TEST(SpaCalculator, StartsAllZeroOverGarbage) {
    for (const bool value_initialised : {true, false}) {
        SCOPED_TRACE(value_initialised ? "value-initialised" : "default-initialised");
        alignas(InspectedCalculator) unsigned char storage[sizeof(InspectedCalculator)];
        // A nonzero pattern exposes any byte the constructor leaves alone; fresh stack memory
        // could be zero by chance.
        std::memset(storage, 0xAB, sizeof storage);
        // With the parentheses the language may zero the object before construction; without them
        // only the constructors and member initialisers do the work, so both forms are tried.
        const auto *calculator = value_initialised ? new (storage) InspectedCalculator()
                                                   : new (storage) InspectedCalculator;
        const spa_data zero{};
        EXPECT_EQ(std::memcmp(&calculator->record(), &zero, sizeof zero), 0);
        EXPECT_FALSE(calculator->has_set_observatory());
        EXPECT_FALSE(calculator->has_set_local_datetime());
        EXPECT_EQ(calculator->name(), "SPA");
        // Placement new has no matching delete, so the destructor is called by hand; the storage
        // itself is automatic.
        calculator->~InspectedCalculator();
    }
}

TEST(SpaCalculator, EachFieldReachesItsInput) {
    InspectedCalculator calculator{};
    calculator.set_observatory(worked_example);
    calculator.set_local_datetime(worked_when);
    const std::vector<double> result = calculator.calc_sun_position();
    ASSERT_EQ(result.size(), 3U);
    EXPECT_NEAR(result[0], 50.111622, 1e-6);
    EXPECT_NEAR(result[1], 194.340241, 1e-6);
    EXPECT_NEAR(result[2], 2452930.312847, 1e-6);
    const spa_data &spa = calculator.record();
    // Exact equality is right here because inputs are meant to be handed over without arithmetic.
    EXPECT_EQ(spa.longitude, golden.longitude);
    EXPECT_EQ(spa.latitude, golden.latitude);
    EXPECT_EQ(spa.elevation, golden.elevation);
    EXPECT_EQ(spa.timezone, golden.timezone);
    EXPECT_EQ(spa.delta_t, golden.delta_t);
    EXPECT_EQ(spa.pressure, golden.pressure);
    EXPECT_EQ(spa.temperature, golden.temperature);
    EXPECT_EQ(spa.atmos_refract, golden.atmos_refract);
    // The map carries no slope or rotation, so both must keep their initial zero.
    EXPECT_EQ(spa.slope, 0.0);
    EXPECT_EQ(spa.azm_rotation, 0.0);
    EXPECT_EQ(spa.function, SPA_ZA);
    EXPECT_EQ(spa.second, golden.second);
}

TEST(SpaCalculator, MissingFieldsAreAddedAsZeroAndPassed) {
    InspectedCalculator calculator{};
    calculator.set_observatory(qorv::ObservatoryMap{{"latitude", 40.0}, {"delta_ut1", 0.5}});
    calculator.set_local_datetime(worked_when);
    calculator.calc_sun_position();
    qorv::ObservatoryMap expected;
    for (const std::string &field : qorv::OBS_FIELDS) {
        // The stored map itself gains the absent fields, so the expected map starts with a zero
        // for each name in OBS_FIELDS.
        expected[field] = 0.0;
    }
    expected["latitude"] = 40.0;
    expected["delta_ut1"] = 0.5;
    EXPECT_EQ(calculator.get_observatory(), expected);
    EXPECT_EQ(calculator.record().latitude, 40.0);
    EXPECT_EQ(calculator.record().delta_ut1, 0.5);
    EXPECT_EQ(calculator.record().pressure, 0.0);
}

TEST(SpaCalculator, SecondIsReadUnsignedAndYearSigned) {
    InspectedCalculator calculator{};
    calculator.set_observatory(worked_example);
    // 4294964796 is 2^32 - 2500, which reads as -2500 when signed and is below the lowest year,
    // hence the throw. The second, 2^32 - 1, would read as -1 if signed. The record is filled
    // before validation, so both can be inspected afterwards.
    calculator.set_local_datetime(qorv::LocalDateTime{4294964796U, 10, 17, 12, 30, 4294967295U});
    EXPECT_THROW(calculator.calc_sun_position(), std::invalid_argument);
    EXPECT_EQ(calculator.record().year, -2500);
    EXPECT_EQ(calculator.record().second, 4294967295.0);
}

TEST(SpaCalculator, OnlyTheResultIsAllocated) {
    // A direct call to operator new cannot be optimised away as a new-expression may be, so an
    // unchanged count means the counting version is not in use.
    const int probe = allocations_so_far();
    ::operator delete(::operator new(1));
    if (allocations_so_far() == probe) {
        GTEST_SKIP() << "operator new is replaced by the tool running this test";
    }
    InspectedCalculator calculator{};
    calculator.set_observatory(worked_example);
    calculator.set_local_datetime(worked_when);
    // An unmeasured first call keeps one-time allocations out of the count.
    calculator.calc_sun_position();
    const int before = allocations_so_far();
    const std::vector<double> result = calculator.calc_sun_position();
    EXPECT_EQ(allocations_so_far() - before, 1);
}

} // namespace
