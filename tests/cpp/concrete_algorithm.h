#pragma once

#include "algorithm.h"

// The smallest concrete algorithm, to exercise the base class's state from C++.
struct ConcreteAlgorithm : qorv::Algorithm {
    std::string name() const override { return "concrete"; }
    std::vector<double> calc_sun_position() override { return {}; }
};
