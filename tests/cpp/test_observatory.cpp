/*
 * Checks the observatory state that ConcreteAlgorithm keeps: a map of named numbers and a flag for
 * whether anything was set. Both setters fill the same map, one from a ready ObservatoryMap and
 * the other by asking a callable for values, so the cases look at map and flag together. The field
 * order fixed by the first test is what the last one depends on.
 */
#include "concrete_algorithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>

using qorv::OBS_FIELDS;
using qorv::ObservatoryMap;

TEST(ObsFields, NineNamesInOrder) {
    const std::vector<std::string> expected{"longitude", "latitude",    "elevation",
                                            "timezone",  "delta_ut1",   "delta_t",
                                            "pressure",  "temperature", "atmos_refract"};
    EXPECT_EQ(OBS_FIELDS, expected);
}

TEST(Observatory, NewObjectIsUnsetAndEmpty) {
    const ConcreteAlgorithm algorithm{};
    EXPECT_FALSE(algorithm.has_set_observatory());
    EXPECT_TRUE(algorithm.get_observatory().empty());
    EXPECT_FALSE(algorithm.has_set_local_datetime());
    EXPECT_EQ(algorithm.get_local_datetime(), (qorv::LocalDateTime{0, 0, 0, 0, 0, 0}));
}

TEST(Observatory, MapFormMergesAndIgnoresOtherKeys) {
    ConcreteAlgorithm algorithm{};
    algorithm.set_observatory(ObservatoryMap{{"longitude", 10.0}, {"altitude", 3.0}});
    algorithm.set_observatory(ObservatoryMap{{"latitude", NAN}});
    algorithm.set_observatory(ObservatoryMap{{"longitude", -5.0}});
    const ObservatoryMap stored = algorithm.get_observatory();
    // Three different keys went in and two remain: altitude is dropped, -5.0 replaces 10.0, and a
    // NaN latitude counts as a value, not as absent.
    ASSERT_EQ(stored.size(), 2U);
    EXPECT_EQ(stored.at("longitude"), -5.0);
    EXPECT_TRUE(std::isnan(stored.at("latitude")));
    EXPECT_TRUE(algorithm.has_set_observatory());
}

TEST(Observatory, NothingStoredLeavesTheFlag) {
    ConcreteAlgorithm algorithm{};
    algorithm.set_observatory(ObservatoryMap{});
    algorithm.set_observatory(ObservatoryMap{{"Longitude", 1.0}, {"longitude ", 2.0}});
    EXPECT_FALSE(algorithm.has_set_observatory());
    EXPECT_TRUE(algorithm.get_observatory().empty());
}

TEST(Observatory, FailingSourceKeepsEarlierFieldsButNotTheFlag) {
    ConcreteAlgorithm algorithm{};
    auto source = [](const std::string &field) -> std::optional<double> {
        if (field == "longitude") {
            return 5.0;
        }
        if (field == "pressure") {
            throw std::runtime_error("does not convert");
        }
        return field == "temperature" ? std::optional<double>{20.0} : std::nullopt;
    };
    EXPECT_THROW(algorithm.set_observatory_from(source), std::runtime_error);
    // Fields are asked for in OBS_FIELDS order, so the throw at pressure comes before temperature
    // could supply its 20.0; fields answered with nullopt leave no entry.
    EXPECT_EQ(algorithm.get_observatory(), (ObservatoryMap{{"longitude", 5.0}}));
    EXPECT_FALSE(algorithm.has_set_observatory());
}
