"""Writes content/templates/RewardLayer.json: the reward loop's widgets over a chair level (coin
count, the customer's wish, "Perfect!", stars and coins on the result panels, the journey map and
the colour collection on the menu). Run: python3 tools/reward_layer_gen.py"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'content', 'templates', 'RewardLayer.json')

PANEL = [0.1, 0.12, 0.2, 0.85]
WHITE = [1, 1, 1, 1]
GOLD = [1, 0.8, 0.15, 1]


def rect(anchor_min, anchor_max, pivot, pos, size):
    return {'anchorMin': anchor_min, 'anchorMax': anchor_max, 'pivot': pivot,
            'anchoredPosition': pos, 'sizeDelta': size}


def fill():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def image(color, sprite=None, raycast=False):
    fields = {'color': color, 'raycastTarget': raycast}
    if sprite:
        fields['sprite'] = 'Sprites/Reward/%s.json' % sprite
    return {'type': 'Engine.Image', 'fields': fields}


def text(value, size, alignment='MiddleCenter', color=WHITE):
    return {'type': 'Engine.Text', 'fields': {'text': value, 'fontSize': size, 'alignment': alignment,
                                              'color': color, 'raycastTarget': False}}


def obj(oid, name, rt, components=(), children=(), active=None):
    o = {'id': oid, 'name': name, 'rectTransform': rt, 'components': list(components)}
    if children:
        o['children'] = list(children)
    if active is not None:
        o['active'] = active
    return o


def ref(oid):
    return {'ref': oid}


def button(oid, name, rt, label, color, font=48):
    # Its presenter adds the listener when it starts.
    return obj(oid, name, rt, [image(color, raycast=True), {'type': 'Engine.Button'}],
               [obj(oid + 'Label', 'Label', fill(), [text(label, font)])])


def coin_badge():
    # In the header, between the level's title and the sound switch (240 wide at the right end).
    return obj('coinBadge', 'CoinBadge', rect([1, 1], [1, 1], [1, 0.5], [-250, -75], [250, 100]),
               [image(PANEL)],
               [obj('coinIcon', 'Icon', rect([0, 0.5], [0, 0.5], [0.5, 0.5], [56, 0], [70, 70]),
                    [image(GOLD, 'Coin')]),
                obj('coinText', 'Count', rect([0, 0], [1, 1], [0, 0.5], [104, 0], [-116, 0]),
                    [text('0', 56, 'MiddleLeft')])])


def order_wish():
    # On the order card, between the goal and the button (tools/screens_layout.py lays out both).
    return obj('orderWish', 'OrderWish', rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 395], [900, 120]),
               [image(PANEL)],
               [obj('orderWishSwatch', 'Swatch', rect([0, 0.5], [0, 0.5], [0.5, 0.5], [70, 0], [84, 84]),
                    [image(WHITE, 'Dot')]),
                obj('orderWishText', 'Text', rect([0, 0], [1, 1], [0, 0.5], [130, 0], [-150, 0]),
                    [text("I'd love it in blue!", 48, 'MiddleLeft')])], active=False)


def paint_wish():
    return obj('paintWish', 'PaintWish', rect([0, 1], [0, 1], [0, 1], [40, -390], [430, 84]),
               [image(PANEL)],
               [obj('paintWishSwatch', 'Swatch', rect([0, 0.5], [0, 0.5], [0.5, 0.5], [46, 0], [60, 60]),
                    [image(WHITE, 'Dot')]),
                obj('paintWishText', 'Text', rect([0, 0], [1, 1], [0, 0.5], [90, 0], [-100, 0]),
                    [text('Wish: blue', 42, 'MiddleLeft')])], active=False)


def perfect():
    return obj('perfect', 'Perfect', rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 380], [640, 170]),
               [image(PANEL)], [obj('perfectText', 'Text', fill(), [text('Perfect!', 100, color=GOLD)])],
               active=False)


def result():
    stars = [obj('star%d' % i, 'Star%d' % i, rect([0.5, 0], [0.5, 0], [0.5, 0.5], [255 + (i - 1) * 140, 590], [124, 124]),
                 [image([0.25, 0.25, 0.3, 0.9], 'Star')]) for i in range(3)]
    confetti = obj('confettiPiece', 'Piece', rect([0, 0], [0, 0], [0.5, 0.5], [0, -100], [22, 34]),
                   [image(WHITE)], active=False)
    reveal = obj('revealFrame', 'RevealFrame', rect([0.5, 0], [0.5, 0], [0.5, 0.5], [-255, 420], [460, 460]),
                 [image([0.08, 0.09, 0.14, 1])],
                 [obj('revealImage', 'Reveal', rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-16, -16]),
                      [{'type': 'Engine.CameraImage', 'fields': {'camera': ref('revealCamera'), 'width': 384,
                                                                 'height': 384, 'raycastTarget': False}}])])
    return obj('result', 'Result', fill(), [
        {'type': 'Velmora.Component.Confetti', 'fields': {
            'sample': ref('confettiPiece'), 'count': 70, 'seconds': 2.6,
            'colors': [[0.95, 0.3, 0.3, 1], [0.3, 0.6, 0.95, 1], [0.98, 0.8, 0.2, 1], [0.4, 0.85, 0.45, 1],
                       [0.75, 0.45, 0.9, 1], [1, 1, 1, 1]]}}], [reveal, confetti] + stars + [
        obj('coinsEarned', 'CoinsEarned', rect([0.5, 0], [0.5, 0], [0.5, 0.5], [255, 475], [500, 76]),
            [text('+10 coins', 54, color=GOLD)]),
        button('saveButton', 'SaveButton', rect([0.5, 0], [0.5, 0], [0.5, 0.5], [255, 330], [440, 132]),
               'Save picture', [0.3, 0.4, 0.75, 1], 46),
        obj('saveText', 'Saved', rect([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 150], [1020, 84]),
            [text('', 36)]),
        obj('score', 'Score', rect([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 60], [1020, 100]),
            [text('', 38)]),
    ], active=False)


def reveal_camera():
    return {'id': 'revealCamera', 'name': 'RevealCamera', 'transform': {'position': [0, 1, -2]},
            'components': [{'type': 'Engine.Camera', 'enabled': False, 'fields': {'isMain': False}}]}


def flying_coin():
    return obj('flyingCoin', 'FlyingCoin', rect([0, 0], [0, 0], [0.5, 0.5], [540, 900], [64, 64]),
               [image(GOLD, 'Coin')], active=False)


def journey():
    stops = []
    for i in range(6):
        x = -425 + i * 170
        stops.append(obj('stop%d' % i, 'Stop%d' % i, rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [x, 0], [170, 300]), [], [
            obj('stop%dDot' % i, 'Dot', rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -10], [120, 120]),
                [image([0.45, 0.5, 0.6, 1], 'Dot')],
                [obj('stop%dStars' % i, 'Stars', fill(), [text('0', 44, color=[0.1, 0.12, 0.2, 1])])]),
            obj('stop%dStar' % i, 'StarIcon', rect([0.5, 1], [0.5, 1], [0.5, 0.5], [0, -150], [48, 48]),
                [image(GOLD, 'Star')]),
            obj('stop%dName' % i, 'Name', rect([0, 0], [1, 0], [0.5, 0], [0, 0], [0, 110]),
                [text('Room', 36)]),
        ]))
    path = obj('journeyPath', 'Path', rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 80], [860, 12]),
               [image([0.45, 0.5, 0.6, 0.8])])
    return obj('journey', 'Journey', rect([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 1060], [1040, 400]),
               [image(PANEL)],
               [obj('journeyRound', 'Round', rect([0, 1], [1, 1], [0.5, 1], [0, -4], [0, 70]),
                    [text('Round 1 of your journey', 42)]), path] + stops, active=False)


def room_card():
    return obj('roomCard', 'RoomCard', rect([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 1555], [820, 100]),
               [image([0.55, 0.35, 0.12, 0.95])],
               [obj('roomCardText', 'Text', fill(), [text('New room!', 50)])], active=False)


def collection():
    card = obj('cardSample', 'CardSample', rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-250, 420], [470, 220]),
               [image([0.16, 0.18, 0.28, 1])],
               [obj('cardSwatch', 'Swatch', rect([0, 0.5], [0, 0.5], [0.5, 0.5], [85, 0], [130, 130]),
                    [image(WHITE, 'Dot')]),
                obj('cardName', 'Name', rect([0, 1], [1, 1], [0, 1], [165, -10], [-175, 70]),
                    [text('colour', 44, 'MiddleLeft')]),
                obj('cardBuy', 'Buy', rect([0, 0], [1, 0], [0, 0], [165, 14], [-180, 132]),
                    [image([0.2, 0.6, 0.3, 1], raycast=True), {'type': 'Engine.Button'}],
                    [obj('cardBuyLabel', 'Label', fill(), [text('20 coins', 42)])])], active=False)
    panel = obj('collection', 'Collection', fill(), [image([0.07, 0.08, 0.13, 0.97], raycast=True)], [
        obj('collectionTitle', 'Title', rect([0, 1], [1, 1], [0.5, 1], [0, -200], [0, 120]),
            [text('Colours', 80)]),
        obj('collectionHint', 'Hint', rect([0, 1], [1, 1], [0.5, 1], [0, -320], [-80, 100]),
            [text('Coins from happy customers buy new paints for the levels ahead.', 40)]),
        obj('cards', 'Cards', fill(), [], [card]),
        button('collectionClose', 'CloseButton', rect([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 200], [520, 150]),
               'Back', [0.3, 0.4, 0.75, 1], 56),
    ], active=False)
    open_button = button('coloursButton', 'ColoursButton', rect([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 500], [520, 140]),
                         'Colours', [0.3, 0.4, 0.75, 1], 56)
    open_button['active'] = False
    return open_button, panel


def main():
    root = obj('reward', 'Reward', {}, [
        {'type': 'Engine.Canvas', 'fields': {'sortOrder': 3}},
        {'type': 'Economics'},
        {'type': 'Velmora.Presenter.LevelReward', 'fields': {
            'coinText': ref('coinText'), 'coinTarget': ref('coinIcon'),
            'orderWish': ref('orderWish'), 'orderWishText': ref('orderWishText'),
            'orderWishSwatch': ref('orderWishSwatch'),
            'paintWish': ref('paintWish'), 'paintWishText': ref('paintWishText'),
            'paintWishSwatch': ref('paintWishSwatch'),
            'perfectBanner': ref('perfect'), 'result': ref('result'),
            'stars': [ref('star0'), ref('star1'), ref('star2')],
            'coinsEarnedText': ref('coinsEarned'), 'scoreText': ref('score'),
            'flyingCoin': ref('flyingCoin'), 'confetti': ref('result'),
            'revealCamera': ref('revealCamera'), 'revealImage': ref('revealImage'),
            'saveButton': ref('saveButton'), 'saveText': ref('saveText')}},
        {'type': 'Velmora.Presenter.GUI.JourneyMap', 'fields': {
            'map': ref('journey'), 'stops': [ref('stop%d' % i) for i in range(6)],
            'roundText': ref('journeyRound'), 'roomCard': ref('roomCard'), 'roomCardText': ref('roomCardText')}},
        {'type': 'Velmora.Presenter.GUI.CollectionGUIPresenter', 'fields': {
            'panel': ref('collection'), 'openButton': ref('coloursButton'), 'closeButton': ref('collectionClose'),
            'cardSample': ref('cardSample'), 'cardParent': ref('cards')}},
    ], [journey(), room_card(), order_wish(), paint_wish(), perfect(), result(), flying_coin()] +
       list(collection()) + [coin_badge(), reveal_camera()])
    with open(OUT, 'w') as f:
        f.write(json.dumps({'type': 'template', 'objects': [root]}, indent=1) + '\n')


if __name__ == '__main__':
    main()
