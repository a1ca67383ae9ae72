#pragma once
// Customers for tests: the provided slots and the location cleared, and a small customer
// template (a hand mount, a model with the reactions, a budget text) that content can list.
#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/CustomersProvider.h"
#include "Velmora/Presenter/LocationHelperObjectsHolder.h"
#include "Velmora/Systems/BudgetProvider.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "support/GameFixture.h"

#include <string>

namespace CustomerTests {

class CustomerTest : public GameTests::GameTest {
protected:
    void SetUp() override {
        GameTests::GameTest::SetUp();
        Velmora::Presenter::LocationHelperObjectsHolder::Instance = nullptr;
        Velmora::Presenter::CustomersProvider::ResetProvidedCustomer();
        Velmora::Systems::BudgetProvider::ResetProvidedBudget();
        Velmora::Systems::BuildingUnitProvider::ResetProvidedUnit();
    }

    /// A customer template named name whose root stands at position with angles.
    void WriteCustomerTemplate(const std::string& path, const std::string& name,
                               const std::string& position = "[0, 0, 0]",
                               const std::string& angles = "[0, 0, 0]") {
        content->Write(path, R"({"type": "template", "objects": [{"id": "root", "name": ")" + name + R"(",
          "transform": {"position": )" +
                                 position + R"(, "rotation": )" + angles + R"(},
          "components": [{"type": "Velmora.Presenter.CustomerPresenter", "fields": {
            "holdingMountPoint": {"ref": "mount"}, "animator": {"ref": "model"}, "budgetText": {"ref": "text"}}}],
          "children": [
            {"id": "model", "name": "Model", "components": [{"type": "Engine.Animator", "fields": {"states": [
               {"name": "Idle"}, {"name": "Win", "position": [0, 0.3, 0]}, {"name": "Fail", "rotation": [20, 0, 0]}]}}],
             "children": [{"id": "mount", "name": "Mount", "transform": {"position": [0, 0.4, 0.5]}}]},
            {"name": "Canvas", "rectTransform": {}, "components": [{"type": "Engine.Canvas"}],
             "children": [{"id": "text", "name": "Budget", "rectTransform": {}, "components": [{"type": "Engine.Text"}]}]}
          ]}]})");
    }

    /// The misc configuration with these customers (asset paths) and budgets.
    void WriteMiscConfig(const std::string& customers, const std::string& budgets = "[]") {
        content->Write("Resources/Config/Misc.json",
                       R"({"type": "Velmora.Model.MiscConfigDataSO", "fields": {"_data": {
            "customers": )" +
                           customers + R"(, "budgets": )" + budgets + "}}}");
    }
};

} // namespace CustomerTests
