// Products: a reward bought for a price.
//
// Index
//   ProductBase<TReward, TPrice>   _reward and _price, each of any implementing type; TryBuy pays
//                                  and gives in one group of saves
//   Product                        any reward for any price; Free until a price is set
//   MonoProduct                    a component that sells a Product from buttons, with the
//                                  reaction lists Buy, CannotBuy and CanBuy
#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/meta/Currency.h"
#include "game/meta/Prices.h"
#include "game/persistence/SaveSystem.h"

namespace game {

template <class TReward, class TPrice>
class ProductBase : public engine::Reflectable, public IProduct {
  public:
    SS_CLASS(ProductBase, engine::Reflectable)
    SS_FIELDS(_reward, _price)

    engine::Poly<TReward> _reward;
    engine::Poly<TPrice> _price;

    IReward* Reward() const override { return _reward.Get(); }
    IPrice* Price() const override { return _price.Get(); }
    TReward* TypedReward() const { return _reward.Get(); }

    // The price's IsCanBuy; a product without a price costs nothing.
    bool CanBuy() const override { return !_price || _price->IsCanBuy(); }
    // False (and nothing changes) when it cannot buy; else pays, gives the reward, true. The
    // payment and the reward land together: a process killed between them keeps neither.
    bool TryBuy() override {
        if (!CanBuy()) return false;
        SaveScope purchase;
        if (_price) _price->Buy();
        if (_reward) _reward->TakeReward();
        return true;
    }
    void CheckValues(const AssetPlace& at) const {
        if (_reward) _reward->CheckValues(at.At("_reward"));
        if (_price) _price->CheckValues(at.At("_price"));
    }
};

class Product : public ProductBase<IReward, IPrice> {
  public:
    SS_CLASS(Product, ProductBase<IReward, IPrice>)
    SS_FIELDS()
    Product() { _price.Emplace<Free>(); }
};

class MonoProduct : public engine::Behaviour {
  public:
    struct ProductEvents : public engine::Reflectable {
        SS_CLASS(ProductEvents, engine::Reflectable)
        SS_FIELDS(Buy, CannotBuy, CanBuy)
        engine::CallbackList<> Buy;
        engine::CallbackList<> CannotBuy;
        engine::CallbackList<> CanBuy;
    };

    SS_CLASS(MonoProduct, engine::Behaviour)
    SS_FIELDS(Product, Events)
    SS_METHODS(CanBuy, Buy)

    game::Product Product;
    ProductEvents Events;

    // Runs CanBuy or CannotBuy and answers.
    bool CanBuy();
    // Nothing when the price cannot be paid; else pays, gives, then runs the Buy reactions.
    void Buy();
    // A negative count in the product is logged, naming the object, and refuses every sale.
    void WhenCreated() override;

  private:
    bool _broken = false;
};

}  // namespace game
