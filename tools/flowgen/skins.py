"""The skins popup: a tab bar (Skins, Shop), the skins on pages of four in a paging view with
arrows and page dots, the looked-at skin's name and its buy / select button, and the shop's offers."""
from ui import button, comp, image, label, obj, rect, ref, rgba, stretch

INK = rgba("#24304F")
SOFT = rgba("#5B6680")
WHITE = rgba("#FFFFFF")
ORANGE = rgba("#FF8A26")
BLUE = rgba("#3D7BE0")
GREEN = rgba("#38B26B")
GOLD = rgba("#FFC93C")
CARD = rgba("#EEF1F7")
IDLE_TAB = rgba("#C9CFDB")
RED = rgba("#E5383B")

PAGE_W, PAGE_H = 800, 740
SLOT_W, SLOT_H = 370, 340


def price_views(name, r, size, color, coin=64):
    """A price drawn by the first view that can: a coin count, "win N levels", or nothing."""
    coin_icon = obj("CoinIcon", [rect(pos=(-coin * 0.9, 0), size=(coin, coin)), image(WHITE, "UI/Coin", sliced=False)])
    count, count_text = label("Count", "0", size, color, rect(pos=(100 - coin * 0.3, 0), size=(200, coin + 10)),
                              bold=True, align="MiddleLeft")
    cur_vis = comp("CurrencyPriceVisualizer", _text=ref(count_text), _textFormat="{0}", _icon=None,
                   _canBuyColor=color, _cannotBuyColor=RED)
    cur = obj("CoinPrice", [stretch(), comp("CanvasGroup"), cur_vis], [coin_icon, count])
    wins, wins_text = label("Wins", "win 5 levels", size - 6, color, stretch(), bold=True)
    wins_vis = comp("ProgressionPriceVisualizer", _text=ref(wins_text), _canBuyColor=color,
                    _cannotBuyColor=color)
    wins["components"] += [comp("CanvasGroup"), wins_vis]
    free_vis = comp("FreePriceVisualizer")
    free = obj("Free", [stretch(), comp("CanvasGroup"), free_vis])
    presentor = comp("PricePresentor", _prices=[ref(cur_vis), ref(wins_vis), ref(free_vis)])
    return obj(name, [r, comp("CanvasGroup"), presentor], [cur, wins, free]), presentor


def skin_element():
    """One skin on a page: its card, the focus frame, the icon, the lock with the price, the tick."""
    focus = obj("Focus", [stretch(-10, -10, -10, -10), image(ORANGE)], active=False)
    card = obj("Card", [stretch(), image(CARD)])
    icon_img = image(WHITE, "Skins/Icons/Classic/Standard", sliced=False, _preserveAspect=True, _raycastTarget=False)
    icon = obj("Icon", [rect(pos=(0, 24), size=(270, 270)), icon_img])
    shade = obj("Shade", [rect(pos=(0, 24), size=(SLOT_W - 24, 280)), image(rgba("#24304F", 0.22),
                                                                           _raycastTarget=False)])
    price, price_pc = price_views("Price", rect((0.5, 0), (0.5, 0), (0, 46), (SLOT_W - 20, 70)), 44, INK, coin=56)
    lock = obj("Lock", [stretch()], [shade, price], active=False)
    tick_bg = image(GREEN, "UI/Circle", sliced=False)
    tick = obj("Selected", [rect((1, 1), (1, 1), (-40, -40), (70, 70)), tick_bg],
               [label("Tick", "\u2713", 48, WHITE, stretch(), bold=True)[0]], active=False)
    sel = comp("SelectionItem")
    btn = comp("Button", _targetGraphic=None, _onClick=[{"target": ref(sel), "method": "Select"}])
    el = comp("SkinElement", _icon=ref(icon_img), _lock=ref(lock), _selectedMark=ref(tick), _focus=ref(focus),
              _price=ref(price_pc))
    hit = image(rgba("#FFFFFF", 0.0), sprite=None)
    o = obj("SkinElement", [rect(size=(SLOT_W, SLOT_H)), hit, comp("CanvasGroup"), sel, btn, el],
            [focus, card, icon, lock, tick], active=False)
    btn["_targetGraphic"] = ref(hit)
    return o, el


def page_template():
    slots = []
    for i in range(4):
        x = -PAGE_W / 4 if i % 2 == 0 else PAGE_W / 4
        y = PAGE_H / 4 if i < 2 else -PAGE_H / 4
        slots.append(obj(f"Slot{i + 1}", [rect(pos=(x, y), size=(SLOT_W, SLOT_H))]))
    r = rect((0, 0.5), (0, 0.5), (PAGE_W / 2, 0), (PAGE_W, PAGE_H))
    return obj("Page", [r], slots, active=False), r


def page_dot():
    on = image(ORANGE, "UI/Circle", sliced=False)
    bg = image(IDLE_TAB, "UI/Circle", sliced=False)
    on_obj = obj("On", [stretch(), on])
    t = comp("Toggle", _isOn=False, _graphic=ref(on), _targetGraphic=ref(bg))
    return obj("Dot", [rect(size=(34, 34)), bg, t], [on_obj], active=False), t


def tab(name, caption, x, y, root_obj):
    img = image(IDLE_TAB)
    cap, _ = label("Label", caption, 50, INK, stretch(), bold=True)
    tb = comp("TabButton", _background=ref(img))
    return obj(name, [rect(pos=(x, y), size=(380, 104)), img, tb], [cap]), tb


def shop_row(item, y, title_text):
    """An offer of the shop: what it gives, its price, and a lock until it opens."""
    bg = image(CARD)
    name, _ = label("Name", title_text, 50, INK, rect((0, 0.5), (0, 0.5), (250, 32), (440, 80)), bold=True,
                    align="MiddleLeft")
    what, what_text = label("Gives", "", 38, SOFT, rect((0, 0.5), (0, 0.5), (250, -36), (440, 60)),
                            align="MiddleLeft")
    price, price_pc = price_views("Price", rect((1, 0.5), (1, 0.5), (-150, 0), (260, 90)), 48, INK)
    price["components"] = [c for c in price["components"] if c["$type"] != "PricePresentor"]
    shop_price = comp("ShopPriceUI", _prices=price_pc["_prices"])
    price["components"].append(shop_price)
    mark = obj("Mark", [stretch(-8, -8, -8, -8), image(GREEN), comp("CanvasGroup", _alpha=0)])
    mark_ui = comp("UIBehaviour")
    mark["components"].append(mark_ui)
    lock_cap, _ = label("Caption", "win 3 levels to open", 38, WHITE, stretch(), bold=True)
    lock = obj("Lock", [stretch(), image(rgba("#24304F", 0.55))], [lock_cap], active=False)
    view = comp("ShopItemUI", Item=item, PriceVisualizer=ref(shop_price), Selection=ref(mark_ui), _title=ref(what_text),
                _locked=ref(lock))
    btn = comp("Button", _targetGraphic=ref(bg), _onClick=[{"target": ref(view), "method": "Select"}])
    return obj("Offer", [rect(pos=(0, y), size=(820, 200)), bg, btn, view], [mark, name, what, price, lock]), view


def skins_popup(pc):
    import popups  # the card of every popup (popups.py imports this module)

    title_o, _ = label("Title", "Skins", 84, INK, rect(pos=(0, 560), size=(600, 120)), bold=True)
    coin_icon = obj("CoinIcon", [rect(pos=(-410, 566), size=(70, 70)), image(WHITE, "UI/Coin", sliced=False)])
    coins, coins_text = label("Coins", "0", 50, INK, rect(pos=(-255, 566), size=(220, 80)), bold=True,
                              align="MiddleLeft")
    counter = comp("DirectCounterView", _target=ref(coins_text))
    coins["components"].append(counter)
    presenter = comp("CurrencyCounterPresenter", ObservableCurrency="Currencies/Coins", _counter=ref(counter))
    coins["components"].append(presenter)
    close, _ = button("CloseButton", "\u2715", rgba("#8A93A6"), rect(pos=(405, 566), size=(100, 100)), [(pc, "Close")],
                      size=52)

    # The skins tab: the paging view, its arrows and dots, the name and the button.
    page_tpl, page_rect = page_template()
    content_rect = rect((0, 0.5), (0, 0.5), (0, 0), (PAGE_W, PAGE_H), pivot=(0, 0.5))
    content = obj("Pages", [content_rect], [page_tpl])
    element_o, element = skin_element()
    dot_o, dot_t = page_dot()
    pagination = comp("Pagination")
    dots = obj("PageDots", [rect(pos=(0, -370), size=(400, 40)), pagination], [dot_o])
    scroll = comp("ScrollRect", _content=ref(content_rect), _pagination=ref(pagination))
    viewport = obj("Viewport", [rect(pos=(0, 20), size=(PAGE_W, PAGE_H)), image(rgba("#FFFFFF", 0.0), sprite=None),
                                comp("RectMask"), scroll], [content])
    prev_o, _ = button("PreviousPage", "\u2039", rgba("#24304F", 0.7), rect(pos=(-445, 20), size=(64, 150)),
                       [(pc, "PreviousPage")], size=72)
    next_o, _ = button("NextPage", "\u203A", rgba("#24304F", 0.7), rect(pos=(445, 20), size=(64, 150)),
                       [(pc, "NextPage")], size=72)
    name_o, name_text = label("SkinName", "Standard", 56, INK, rect(pos=(0, -440), size=(700, 80)), bold=True)
    buy_bg = image(GOLD)
    buy_btn = comp("Button", _targetGraphic=ref(buy_bg), _onClick=[{"target": ref(pc), "method": "BuyButton"}])
    buy_label, buy_text = label("Label", "Selected", 60, INK, stretch(), bold=True)
    buy_price, buy_price_pc = price_views("Price", stretch(), 60, INK, coin=72)
    buy_rect = rect(pos=(0, -565), size=(560, 140))
    button_view = comp("SkinSelectionButtonPresentor", _text=ref(buy_text), _price=ref(buy_price_pc),
                       _background=ref(buy_bg), _buyColor=GOLD, _selectColor=GREEN, _selectedColor=IDLE_TAB)
    buy = obj("BuyButton", [buy_rect, buy_bg, buy_btn, button_view], [buy_label, buy_price])
    skins_root = obj("SkinsTab", [stretch(), comp("SelectionContext")], [viewport, prev_o, next_o, dots, name_o, buy, element_o])
    skins_el = comp("TabGroupElement")
    skins_root["components"].append(skins_el)

    # The shop tab: its offers.
    offer, offer_view = shop_row("Shop/Bandana", 220, "Crimson offer")
    hint, _ = label("Hint", "Offers open as you win levels.", 40, SOFT, rect(pos=(0, 60), size=(820, 70)))
    shop_ctx = comp("ShopSelectionContext", Context=[ref(offer_view)])
    shop_root = obj("ShopTab", [stretch(), shop_ctx], [offer, hint], active=False)
    shop_el = comp("TabGroupElement")
    shop_root["components"].append(shop_el)
    offer_view["SelectContext"] = ref(shop_ctx)

    skins_tab, skins_tb = tab("SkinsTabButton", "Skins", -195, 445, skins_root)
    shop_tab, shop_tb = tab("ShopTabButton", "Shop", 195, 445, shop_root)
    group = comp("TabGroup", _tabButtons=[ref(skins_tb), ref(shop_tb)], _elements=[ref(skins_el), ref(shop_el)],
                 _tabIdleColor=IDLE_TAB, _tabActiveColor=ORANGE, _isCanBeInactive=False)
    tabs = obj("Tabs", [stretch(), group], [skins_tab, shop_tab])

    kids = popups.panel(1300, [title_o, coin_icon, coins, close, tabs, skins_root, shop_root], width=980, y=170)
    fields = {"_pageTemplate": ref(page_rect), "_elementTemplate": ref(element), "_buttonView": ref(button_view),
              "_pagination": ref(pagination), "_pageToggleTemplate": ref(dot_t), "_pageParent": ref(content_rect),
              "_scrollSnap": ref(scroll), "_skinsCountInPage": 4, "_nameText": ref(name_text),
              "_buyButton": ref(buy_rect), "_previousPageButton": ref(prev_o), "_nextPageButton": ref(next_o)}
    return kids, fields
